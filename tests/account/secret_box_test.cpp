/*
 * Checks the secret box, which seals a secret into one line of base64 text under a key file and
 * opens it again. The helpers decode and re-encode sealed text with libsodium's original base64
 * variant, so tests can flip, cut or extend single bytes of the nonce, authenticator and
 * ciphertext. Each test gets a fresh scratch directory in which the key path does not exist yet.
 * So the first Seal there creates the key, and an Open alone never does. Other tests cover the key
 * file's mode, size and reuse, threads racing to create it, a damaged key and the default key
 * location.
 */
#include "platform/secret_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <sodium.h>

#include "support/scratch_dir.h"

namespace {

// Reads the whole file in binary, so the raw key bytes can be compared before and after a second
// Seal.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The buffer is sized to the text length, which any decoded result fits in. With no ignore set and
// no end pointer, libsodium rejects text it cannot consume entirely, and the expectation flags
// that.
std::vector<unsigned char> Decode(const std::string& text) {
    std::vector<unsigned char> bytes(text.size());
    size_t size = 0;
    EXPECT_EQ(sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &size, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    // Shrinks the buffer to the decoded count, so "AAAA" yields 3 bytes.
    bytes.resize(size);
    return bytes;
}

std::string Encode(const std::vector<unsigned char>& bytes) {
    // sodium_base64_ENCODED_LEN counts room for the terminating NUL that sodium_bin2base64 writes.
    // The pop_back below removes it, so the result compares and concatenates as plain text.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

class SecretBoxTest : public ::testing::Test {
protected:
    ScratchDir dir;
    // A path two folders below the scratch directory, absent until a Seal writes it. Other tests
    // rely on that to see when the key appears.
    std::string key = dir.path() + "/conf/kelvane-quotes/secret.key";
};

TEST_F(SecretBoxTest, RoundTripKeepsEveryByteOnOneLine) {
    // Covers a single byte, quotes and a backslash, multi-byte UTF-8, an embedded NUL (kept by the
    // explicit length 10) and a long value. None of them may break the single line.
    const std::vector<std::string> secrets = {"a", "p@ss word\"\\", "密码123", std::string("nul\0inside", 10),
                                              std::string(5000, 'x')};
    for (const std::string& secret : secrets) {
        std::string sealed;
        ASSERT_TRUE(secret_box::Seal(secret, &sealed, key));
        EXPECT_FALSE(sealed.empty());
        EXPECT_EQ(sealed.find_first_of("\r\n"), std::string::npos);
        // Only longer secrets are searched for in the sealed text, since a short one such as "a"
        // can occur in base64 by chance.
        if (secret.size() >= 8) {
            EXPECT_EQ(sealed.find(secret), std::string::npos);
        }
        std::string opened;
        ASSERT_TRUE(secret_box::Open(sealed, &opened, key));
        EXPECT_EQ(opened, secret);
    }
}

// Two seals of one secret must differ, so equal sealed texts never reveal equal secrets.
TEST_F(SecretBoxTest, SameSecretSealsDifferentlyEachTime) {
    std::string a, b;
    ASSERT_TRUE(secret_box::Seal("hunter2", &a, key));
    ASSERT_TRUE(secret_box::Seal("hunter2", &b, key));
    EXPECT_NE(a, b);
}

TEST_F(SecretBoxTest, EmptySecretSealsToEmptyTextWithoutKey) {
    std::string sealed = "stale";
    // An empty secret seals to empty text and returns true, replacing the stale output.
    EXPECT_TRUE(secret_box::Seal("", &sealed, key));
    EXPECT_EQ(sealed, "");
    struct stat st {};
    EXPECT_NE(stat(key.c_str(), &st), 0) << "no key is needed for an empty secret";
    // A null output pointer is refused, even for a non-empty secret.
    EXPECT_FALSE(secret_box::Seal("x", nullptr, key));
    std::string out = "stale";
    // Opening empty text is refused but still clears the output, as every failed Open in these
    // tests does.
    EXPECT_FALSE(secret_box::Open("", &out, key));
    EXPECT_EQ(out, "");
}

TEST_F(SecretBoxTest, AnyChangedByteFailsToOpen) {
    std::string sealed;
    ASSERT_TRUE(secret_box::Seal("correct horse", &sealed, key));
    const std::vector<unsigned char> bytes = Decode(sealed);
    // Nonce, authenticator and ciphertext each guard the value.
    for (size_t pos : {size_t{0}, size_t{23}, size_t{24}, size_t{39}, bytes.size() - 1}) {
        std::vector<unsigned char> changed = bytes;
        changed[pos] ^= 0x01;
        std::string out = "stale";
        // Flipping the low bit of any one of these bytes must make Open fail and leave the output
        // empty.
        EXPECT_FALSE(secret_box::Open(Encode(changed), &out, key)) << "byte " << pos;
        EXPECT_EQ(out, "");
    }
    // Dropping the last byte or appending a zero must fail as well.
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 1);
    std::string out;
    EXPECT_FALSE(secret_box::Open(Encode(cut), &out, key));
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(secret_box::Open(Encode(longer), &out, key));
}

TEST_F(SecretBoxTest, AnotherKeyCannotOpen) {
    std::string sealed;
    ASSERT_TRUE(secret_box::Seal("secret", &sealed, key));
    const std::string otherKey = dir.path() + "/other/secret.key";
    std::string unused;
    // Sealing once under the second path creates that key, so the failure below comes from the
    // wrong key and not from a missing file.
    ASSERT_TRUE(secret_box::Seal("other", &unused, otherKey));
    std::string out = "stale";
    EXPECT_FALSE(secret_box::Open(sealed, &out, otherKey));
    EXPECT_EQ(out, "");
}

TEST_F(SecretBoxTest, TextThatIsNotTheSealedFormFails) {
    std::string sealed;
    ASSERT_TRUE(secret_box::Seal("secret", &sealed, key));
    const std::vector<std::string> bad = {
        "!!!!",
        "not base64 at all",
        sealed + "$",
        sealed + "\n",
        " " + sealed,
        sealed.substr(0, 10) + "\n" + sealed.substr(10),
        "AAAA",                               // decodes, but far shorter than nonce and authenticator
        Encode(std::vector<unsigned char>(40, 0)),  // long enough, authenticates nothing
        sealed.substr(0, sealed.size() - 1),  // broken padding
    };
    for (const std::string& text : bad) {
        std::string out = "stale";
        EXPECT_FALSE(secret_box::Open(text, &out, key)) << text;
        EXPECT_EQ(out, "");
    }
}

TEST_F(SecretBoxTest, KeyFileIsCreatedOncePrivateAndReused) {
    std::string out;
    // Open with no key file present fails and must not create one.
    EXPECT_FALSE(secret_box::Open("AAAA", &out, key));
    struct stat st {};
    ASSERT_NE(stat(key.c_str(), &st), 0) << "opening never creates a key";

    std::string first;
    ASSERT_TRUE(secret_box::Seal("one", &first, key));
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Only the owner may read or write the key, and the file holds exactly
    // crypto_secretbox_KEYBYTES raw bytes.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, static_cast<off_t>(crypto_secretbox_KEYBYTES));
    const std::string keyBytes = ReadFile(key);

    std::string second;
    ASSERT_TRUE(secret_box::Seal("two", &second, key));
    // A second Seal reuses the key unchanged, so texts sealed before and after it both open.
    EXPECT_EQ(ReadFile(key), keyBytes);
    ASSERT_TRUE(secret_box::Open(first, &out, key));
    EXPECT_EQ(out, "one");
    ASSERT_TRUE(secret_box::Open(second, &out, key));
    EXPECT_EQ(out, "two");
}

TEST_F(SecretBoxTest, ConcurrentFirstUseAgreesOnOneKey) {
    constexpr int kThreads = 8;
    std::vector<std::string> sealed(kThreads);
    std::vector<int> ok(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { ok[i] = secret_box::Seal("pw" + std::to_string(i), &sealed[i], key); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(ok[i]);
        std::string out;
        ASSERT_TRUE(secret_box::Open(sealed[i], &out, key)) << i;
        EXPECT_EQ(out, "pw" + std::to_string(i));
    }
    // No temporary key file is left behind.
    std::string folder = key.substr(0, key.rfind('/'));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    // The folder holds only the key itself.
    EXPECT_EQ(files, 1);
}

TEST_F(SecretBoxTest, DamagedKeyFileFailsBothWays) {
    std::string sealed;
    ASSERT_TRUE(secret_box::Seal("secret", &sealed, key));
    {
        std::ofstream damage(key, std::ios::binary | std::ios::trunc);
        // Replaces the key with five bytes, a length no secretbox key has.
        damage << "short";
    }
    std::string out;
    EXPECT_FALSE(secret_box::Open(sealed, &out, key));
    // Seal fails too, and leaves the output empty.
    EXPECT_FALSE(secret_box::Seal("secret", &out, key));
    EXPECT_EQ(out, "");
}

TEST_F(SecretBoxTest, DefaultKeyLivesInTheConfigFolder) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The test environment must set XDG_CONFIG_HOME, because the default key path is built under
    // it.
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(secret_box::DefaultKeyPath(), std::string(config) + "/kelvane-quotes/secret.key");
}

}  // namespace

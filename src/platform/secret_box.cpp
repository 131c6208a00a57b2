#include "platform/secret_box.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <sodium.h>

#include "platform/paths.h"

namespace secret_box {
namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr size_t kMacSize = crypto_secretbox_MACBYTES;
constexpr int kB64Variant = sodium_base64_VARIANT_ORIGINAL;

// Key material, wiped when it goes out of scope.
struct Key {
    unsigned char bytes[kKeySize];
    Key() { sodium_memzero(bytes, sizeof bytes); }
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
};

bool SodiumReady() { return sodium_init() >= 0; }

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads the key file; false when it is missing, not a regular file, or not exactly one key long.
bool ReadKey(const std::string& path, Key& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeySize);
    size_t done = 0;
    while (ok && done < kKeySize) {
        ssize_t n = ::read(fd, key.bytes + done, kKeySize - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}

std::string ParentDir(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Makes a new key and publishes it at `path` only when no key is there yet. The key is written in
// full to a private temporary file first and then hard-linked into place, which fails with EEXIST
// when another process won the race; a reader therefore never sees half a key. Where the file system
// has no hard links, the key file is created directly with O_CREAT|O_EXCL.
// Afterwards the key at `path` (ours or the winner's) is read back.
bool LoadOrCreateKey(const std::string& path, Key& key) {
    if (ReadKey(path, key)) return true;
    std::string dir = ParentDir(path);
    if (!dir.empty() && !MakeDirs(dir)) return false;
    Key fresh;
    randombytes_buf(fresh.bytes, kKeySize);

    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".new.XXXXXX";
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof suffix);
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);  // created 0600
    if (fd >= 0) {
        bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, fresh.bytes, kKeySize) && fsync(fd) == 0;
        written = (::close(fd) == 0) && written;
        int linkError = 0;
        if (written && ::link(tmpl.data(), path.c_str()) != 0) linkError = errno;
        ::unlink(tmpl.data());
        if (!written) return false;
        if (linkError == 0 || linkError == EEXIST) return ReadKey(path, key);
        if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP) return false;
    }
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) return errno == EEXIST && ReadKey(path, key);
    bool written = WriteAll(fd, fresh.bytes, kKeySize) && fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written) {
        ::unlink(path.c_str());
        return false;
    }
    return ReadKey(path, key);
}

}  // namespace

std::string DefaultKeyPath() {
    std::string config = GetConfigDir();
    return config.empty() ? std::string() : config + "/kelvane-quotes/secret.key";
}

bool Seal(const std::string& plain, std::string* out, const std::string& keyPath) {
    if (!out) return false;
    out->clear();
    if (plain.empty()) return true;
    if (keyPath.empty() || !SodiumReady()) return false;
    Key key;
    if (!LoadOrCreateKey(keyPath, key)) return false;

    std::vector<unsigned char> box(kNonceSize + kMacSize + plain.size());
    randombytes_buf(box.data(), kNonceSize);
    if (crypto_secretbox_easy(box.data() + kNonceSize, reinterpret_cast<const unsigned char*>(plain.data()),
                              plain.size(), box.data(), key.bytes) != 0)
        return false;
    std::string text(sodium_base64_ENCODED_LEN(box.size(), kB64Variant), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), kB64Variant);
    text.resize(text.size() - 1);  // the terminating zero
    *out = std::move(text);
    return true;
}

bool Seal(const std::string& plain, std::string* out) { return Seal(plain, out, DefaultKeyPath()); }

bool Open(const std::string& sealed, std::string* out, const std::string& keyPath) {
    if (!out) return false;
    out->clear();
    if (sealed.empty() || keyPath.empty() || !SodiumReady()) return false;

    std::vector<unsigned char> box(sealed.size());
    size_t boxSize = 0;
    const char* end = nullptr;
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &boxSize, &end,
                          kB64Variant) != 0)
        return false;
    // Every character must belong to the Base64 text: trailing bytes mean a damaged value.
    if (end != sealed.data() + sealed.size()) return false;
    if (boxSize < kNonceSize + kMacSize) return false;

    Key key;
    if (!ReadKey(keyPath, key)) return false;
    std::string plain(boxSize - kNonceSize - kMacSize, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box.data() + kNonceSize,
                                   boxSize - kNonceSize, box.data(), key.bytes) != 0) {
        sodium_memzero(plain.data(), plain.size());
        return false;
    }
    *out = std::move(plain);
    return true;
}

bool Open(const std::string& sealed, std::string* out) { return Open(sealed, out, DefaultKeyPath()); }

}  // namespace secret_box

// Image links, temporary names and the OCR program run, with stand-in programs in scratch folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "ui/info/info_image_text.h"

namespace {

// Checks the OCR helpers: which links count as images, how a link becomes a file-name key and
// extension, where FindTesseract looks for the program, and how RecognizeImageText reports each
// outcome. The runs use real processes: WriteProgram puts a small shell script named tesseract in
// a scratch folder, and the tests read what the script recorded or wrote. ScopedEnv sets
// environment variables for one scope.
TEST(ImageLinks, SchemeAndExtensionAnywhere) {
    struct Case {
        std::string text;
        bool image;
    } cases[] = {
        {"HTTPS://IMG.TEST/A.PNG", true},          {"http://img.test/a.png?x=1", true},
        {"https://img.test/a.jpg/view", true},     {"https://img.test/a.webp", true},
        {"ftp://img.test/a.png", false},           {"img.test/a.png", false},
        {"https://img.test/article.html", false},  {"", false},
    };
    // Per the cases, the scheme compares without case and the extension may be followed by a query
    // or more path; ftp links and links without a scheme are rejected.
    for (const Case& c : cases) EXPECT_EQ(IsImageUrl(c.text), c.image) << c.text;
}

TEST(ImageLinks, FileNameKeyAndExtension) {
    // Each character that is not a letter or digit, here ":", "/" and ".", becomes an underscore.
    EXPECT_EQ(MakeFileNameKey("http://a.b/c"), "http___a_b_c");
    EXPECT_EQ(MakeFileNameKey(""), "ann");
    // "图" is three UTF-8 bytes and yields three underscores, so the replacement works byte by
    // byte.
    EXPECT_EQ(MakeFileNameKey("图"), "___");
    std::string longLink = "https://img.test/" + std::string(200, 'x');
    // Keys are cut to 64 characters, so links that differ only past that point share a key.
    EXPECT_EQ(MakeFileNameKey(longLink).size(), 64u);
    EXPECT_EQ(MakeFileNameKey(longLink), MakeFileNameKey(longLink + "y"));
    EXPECT_EQ(ImageFileExtension("http://a/b.png"), ".png");
    // Extension matching is case-sensitive: ".PNG" and ".gif" both fall back to ".img", and
    // ".jpeg" becomes ".jpg".
    EXPECT_EQ(ImageFileExtension("http://a/b.PNG"), ".img");
    EXPECT_EQ(ImageFileExtension("http://a/b.jpeg"), ".jpg");
    EXPECT_EQ(ImageFileExtension("http://a/b.gif"), ".img");
}

void WriteProgram(const std::string& path, const std::string& body) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // Mode 0755 makes the script executable so it can be run as a program.
    chmod(path.c_str(), 0755);
}

TEST(OcrProgram, ToolsBesideTheProgramThenPathNeverTheWorkingFolder) {
    ScratchDir program, first, second, working;
    WriteProgram(second.path() + "/tesseract", "exit 0");
    // The empty PATH entry and the first folder, which holds no tesseract, are passed over and the
    // second folder's program is found.
    EXPECT_EQ(FindTesseract(program.path(), ":" + first.path() + "/:" + second.path()), second.path() + "/tesseract");
    WriteProgram(program.path() + "/tools/tesseract", "exit 0");
    // A tools/tesseract beside the program folder wins over PATH.
    EXPECT_EQ(FindTesseract(program.path(), second.path()), program.path() + "/tools/tesseract");
    WriteProgram(working.path() + "/tesseract", "exit 0");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(working.path());
    // Neither "." in PATH nor the working folder's own tesseract is used, so nothing is found.
    EXPECT_EQ(FindTesseract(first.path(), "." + std::string(":") + first.path()), "");
    // EXPECT does not abort the test, so the working folder is always put back for later tests.
    std::filesystem::current_path(previous);
}

TEST(OcrProgram, OutcomesOfTheRun) {
    ScratchDir bin;
    const std::string record = bin.path() + "/args";
    struct Case {
        std::string body;
        bool ok;
        std::string error;
    } cases[] = {
        // $1 the image, $2 the output base; the text file is the base plus ".txt".
        {"echo \"$@\" > " + record + "; printf '贵州茅台' > \"$2.txt\"", true, ""},
        {"exit 1", false, "图片文字识别失败"},
        {"exit 0", false, "图片文字识别失败"},
        {": > \"$2.txt\"", false, "识别结果为空"},
    };
    for (const Case& c : cases) {
        WriteProgram(bin.path() + "/tesseract", c.body);
        // Only the first case's script writes the record file, so the arguments read below are
        // from that run.
        OcrOutcome out = RecognizeImageText(bin.path() + "/tesseract", "PNGDATA", "http://img.test/a.png",
                                            std::chrono::seconds(10), {});
        EXPECT_EQ(out.ok, c.ok) << c.body;
        EXPECT_EQ(out.error, c.error) << c.body;
        if (c.ok) {
            EXPECT_EQ(out.text, "贵州茅台");
        }
    }
    std::ifstream args(record);
    std::string image, base, flag, languages;
    args >> image >> base >> flag >> languages;
    // The image file is named "clsimg_" plus the link's key and its extension.
    EXPECT_EQ(std::filesystem::path(image).filename(), "clsimg_http___img_test_a_png.png");
    // The output base is the image path plus ".ocr", so the script's text lands in image.ocr.txt.
    EXPECT_EQ(base, image + ".ocr");
    EXPECT_EQ(flag, "-l");
    EXPECT_EQ(languages, "chi_sim+eng");
    // The private folder went with the run.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(image).parent_path()));
    // An empty program path gives the not-installed error.
    EXPECT_EQ(RecognizeImageText("", "x", "http://a/b.png", std::chrono::seconds(1), {}).error,
              "图片文字识别失败(未安装tesseract)");
}

// The OCR program runs with one thread whatever the environment says, and with the rest of the environment
// as it is: with a thread per core it spun past the time limit on a busy machine.
TEST(OcrProgram, RunsWithOneThreadAndTheRestOfTheEnvironment) {
    ScratchDir bin;
    // The script writes the thread limit it sees, or "unset", and the probe variable into the
    // output file, so the recognized text reveals the child's environment.
    WriteProgram(bin.path() + "/tesseract", "printf '%s|%s' \"${OMP_THREAD_LIMIT-unset}\" \"$KQ_OCR_PROBE\" > \"$2.txt\"");
    ScopedEnv probe("KQ_OCR_PROBE", "kept");
    // Unset and "8" both yield "1", so the child always gets a limit of one thread.
    for (std::optional<std::string> limit : {std::optional<std::string>(), std::optional<std::string>("8")}) {
        ScopedEnv threads("OMP_THREAD_LIMIT", limit);
        OcrOutcome out = RecognizeImageText(bin.path() + "/tesseract", "x", "http://a/b.png", std::chrono::seconds(10), {});
        EXPECT_TRUE(out.ok) << out.error;
        EXPECT_EQ(out.text, "1|kept") << limit.value_or("unset");
        EXPECT_EQ(std::getenv("OMP_THREAD_LIMIT") ? std::string(std::getenv("OMP_THREAD_LIMIT")) : std::string(),
                  limit.value_or(""))
            << "the program's own environment is left alone";
    }
}

TEST(OcrProgram, ASlowProgramIsStoppedAtTheLimitOrWhenCancelled) {
    ScratchDir bin;
    // exec makes sleep replace the shell, so the process that gets stopped is the sleep itself.
    WriteProgram(bin.path() + "/tesseract", "exec sleep 30");
    auto started = std::chrono::steady_clock::now();
    OcrOutcome out = RecognizeImageText(bin.path() + "/tesseract", "x", "http://a/b.png",
                                        std::chrono::milliseconds(300), {});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "图片文字识别失败");
    // Five seconds is far below the 30-second sleep, so the run must have been stopped at the 300
    // ms limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    started = std::chrono::steady_clock::now();
    out = RecognizeImageText(bin.path() + "/tesseract", "x", "http://a/b.png", std::chrono::seconds(60),
                             [] { return true; });
    EXPECT_FALSE(out.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace

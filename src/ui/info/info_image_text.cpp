/*
 * Finds the tesseract program and runs it on downloaded image bytes in a child process.
 * FindTesseract returns a program path, and RecognizeImageText takes such a path.
 * RecognizeImageText creates a temporary folder with mkdtemp and writes the bytes to a file there.
 * The file is named by MakeFileNameKey and ImageFileExtension. It then spawns the program with the
 * environment from OcrEnvironment, polls it against a deadline and a cancel callback, and reads
 * the text file the program leaves. Once the folder exists, TempFolder's destructor removes it on
 * every return.
 */
#include "ui/info/info_image_text.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// True only for an existing regular file the current user may execute; a directory named tesseract
// fails the S_ISREG test. stat follows symlinks, so a link to an executable counts.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Removes the private folder whatever way the recognition ends.
struct TempFolder {
    // Empty until mkdtemp succeeds, so a failed creation leaves the destructor nothing to remove.
    std::string path;
    ~TempFolder() {
        if (path.empty()) return;
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor; the
        // failure is dropped.
        std::filesystem::remove_all(path, ec);
    }
};

// The program's environment for the OCR program, with its thread limit at one: its worker threads spin
// waiting for each other, and on a busy machine a page then takes many times as long, past the time limit.
std::vector<std::string> OcrEnvironment() {
    constexpr const char* kThreadLimit = "OMP_THREAD_LIMIT=";
    std::vector<std::string> entries;
    // Copies every entry except those starting with the prefix, so an inherited OMP_THREAD_LIMIT=8
    // is replaced rather than duplicated. rfind at position 0 is a starts-with test.
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::string(*entry).rfind(kThreadLimit, 0) != 0) entries.emplace_back(*entry);
    }
    entries.push_back(std::string(kThreadLimit) + "1");
    return entries;
}

}  // namespace

bool IsImageUrl(const std::string& text) {
    std::string lower = LowerAscii(text);
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return false;
    for (const char* ext : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"}) {
        if (lower.find(ext) != std::string::npos) return true;
    }
    return false;
}

std::string MakeFileNameKey(const std::string& text) {
    std::string key;
    for (unsigned char c : text) {
        if (key.size() >= 64) break;
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        key.push_back(keep ? static_cast<char>(c) : '_');
    }
    return key.empty() ? "ann" : key;
}

std::string ImageFileExtension(const std::string& link) {
    if (link.find(".png") != std::string::npos) return ".png";
    if (link.find(".jpg") != std::string::npos || link.find(".jpeg") != std::string::npos) return ".jpg";
    return ".img";
}

std::string FindTesseract(const std::string& programDir, const std::string& pathVariable) {
    if (!programDir.empty()) {
        std::string candidate = programDir + "/tools/tesseract";
        if (IsExecutableFile(candidate)) return candidate;
    }
    size_t start = 0;
    // The <= bound reads a trailing empty entry too: "/bin:" yields "/bin" and then "". An empty
    // PATH yields one empty entry and no search.
    while (start <= pathVariable.size()) {
        size_t end = pathVariable.find(':', start);
        if (end == std::string::npos) end = pathVariable.size();
        std::string folder = pathVariable.substr(start, end - start);
        // A relative entry would search the working folder, which is never used.
        if (!folder.empty() && folder[0] == '/') {
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            std::string candidate = folder + "/tesseract";
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::string RunningProgramDir() {
    std::error_code ec;
    // Relies on the Linux /proc link to the executable. On failure, the empty result makes
    // FindTesseract skip its tools folder.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    return exe.parent_path().string();
}

OcrOutcome RecognizeImageText(const std::string& program, const std::string& imageBytes, const std::string& link,
                              std::chrono::milliseconds limit, const std::function<bool()>& cancelled) {
    OcrOutcome out;
    // An empty path, which is FindTesseract's not-found result, is reported before anything is
    // written to disk.
    if (program.empty()) {
        out.error = "图片文字识别失败(未安装tesseract)";
        return out;
    }
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "kq-ocr-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Declared before mkdtemp, so every later return, including write and spawn failures, removes
    // the folder and the image.
    TempFolder folder;
    if (!mkdtemp(buffer.data())) {  // mode 0700: the image stays private
        // writeFailed is set while error stays empty, which sets this case apart from recognition
        // failures.
        out.writeFailed = true;
        return out;
    }
    folder.path = buffer.data();
    const std::string image = folder.path + "/clsimg_" + MakeFileNameKey(link) + ImageFileExtension(link);
    {
        std::ofstream file(image, std::ios::binary | std::ios::trunc);
        if (!file) {
            out.writeFailed = true;
            return out;
        }
        file.write(imageBytes.data(), static_cast<std::streamsize>(imageBytes.size()));
        if (!file) {
            out.writeFailed = true;
            return out;
        }
    }
    // Tesseract appends .txt to its output base, so the text lands at the image path plus
    // ".ocr.txt" in the same folder.
    const std::string base = image + ".ocr";
    std::vector<std::string> args = {program, image, base, "-l", "chi_sim+eng"};
    std::vector<char*> argv;
    // These pointers point into args and environment, which must stay alive until posix_spawn
    // returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = OcrEnvironment();
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so nothing the child prints reaches this
    // program's console and no pipe can fill and stall it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must already be a full path such as
    // FindTesseract returns.
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        out.error = "图片文字识别失败";
        return out;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool ended = false;
    while (true) {
        // WNOHANG returns 0 while the child runs. Polling every 20 ms checks the deadline and the
        // cancel callback, so a cancel takes effect within about one poll.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
            break;
        }
        // An interrupted wait is retried. Any other wait error leaves ended false and leads to the
        // kill below.
        if (r < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline || (cancelled && cancelled())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        // The blocking waitpid after SIGKILL reaps the child, so no zombie remains.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        out.error = "图片文字识别失败";
        return out;
    }
    const std::string result = base + ".txt";
    // Success needs a normal exit with status 0 and the text file present. A crash, a nonzero exit
    // and a missing file all give the same message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(result, ec)) {
        out.error = "图片文字识别失败";
        return out;
    }
    std::ifstream file(result, std::ios::binary);
    if (!file) {
        out.error = "读取识别结果失败";
        return out;
    }
    out.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // An image with no readable text still fails, with its own message, and ok stays false.
    if (out.text.empty()) {
        out.error = "识别结果为空";
        return out;
    }
    out.ok = true;
    return out;
}

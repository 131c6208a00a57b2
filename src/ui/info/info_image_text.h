#pragma once
// Image articles: recognising the link of an article image, and reading the image's text with the
// outside OCR program tesseract. No window is touched here; RecognizeImageText blocks and is run on a
// worker thread.
#include <chrono>
#include <functional>
#include <string>

// An http(s) link (case folded) that contains an image extension anywhere.
bool IsImageUrl(const std::string& text);
// Letters and digits of the link kept, every other byte "_", at most 64 characters; "ann" when empty.
std::string MakeFileNameKey(const std::string& text);
// ".png" when the link (as received) contains ".png", ".jpg" for ".jpg" or ".jpeg", else ".img".
std::string ImageFileExtension(const std::string& link);

// The OCR program: tools/tesseract in the program's folder, then "tesseract" in each folder of the
// PATH value split at ":" (empty entries skipped). Never the working folder. Empty when not found.
std::string FindTesseract(const std::string& programDir, const std::string& pathVariable);
// The folder of the running program.
std::string RunningProgramDir();

// Images above this size are not handed to the OCR program.
inline constexpr size_t kMaxOcrImageBytes = 20u * 1024u * 1024u;

struct OcrOutcome {
    bool ok = false;
    bool writeFailed = false;  // the temporary image could not be written
    std::string text;          // the recognised text, unchanged
    std::string error;         // the Chinese reason when not ok
};

// Writes the image into a private temporary folder, runs the program on it with an argument vector
// (no shell) and the Chinese and English language data, waits at most `limit` (or until `cancelled`
// says so), reads the result and removes the folder.
OcrOutcome RecognizeImageText(const std::string& program, const std::string& imageBytes, const std::string& link,
                              std::chrono::milliseconds limit, const std::function<bool()>& cancelled);

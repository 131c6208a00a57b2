// The copy text and the CSV file of the result lists: cells with commas, line breaks and formula-like
// starts are written so that a spreadsheet reads them as the text they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/result_list_export.h"
#include "support/scratch_dir.h"

namespace {

TEST(ResultListExport, CsvCells) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"实体占比", "实体占比"},
        {"a,b", "a;b"},
        {"十字星，偏多", "十字星，偏多"},  // the full-width comma stays
        {"line1\nline2", "line1;line2"},
        {"line1\r\nline2\rline3", "line1;line2;line3"},
        {"-0.52%", "-0.52%"},
        {"-25", "-25"},
        {"+3.5", "+3.5"},
        {"-.5", "-.5"},
        {"=SUM(A1:A2)", "'=SUM(A1:A2)"},
        {"+cmd", "'+cmd"},
        {"-", "'-"},
        {"-1-2", "'-1-2"},
        {"-5%%", "'-5%%"},
        {"@x", "'@x"},
        {"=a,b", "'=a;b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultListCsvCell(c.in), c.out) << c.in;
}

TEST(ResultListExport, CopyTextAndFile) {
    const ResultRows rows = {{"错误", "请求失败, 请重试"}, {"Pattern1", "十字星 偏多 (100)"}};
    EXPECT_EQ(ResultListCopyText(rows), "错误: 请求失败, 请重试\nPattern1: 十字星 偏多 (100)\n");
    EXPECT_EQ(ResultListCopyText({}), "");
    EXPECT_EQ(ResultListCsvText({}), "字段,值\r\n");

    ScratchDir dir;
    const std::string path = dir.path() + "/ta_patterns.csv";
    std::ofstream(path) << "old content that is longer than the new one";
    ASSERT_TRUE(WriteResultListCsv(path, rows));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "字段,值\r\n错误,请求失败; 请重试\r\nPattern1,十字星 偏多 (100)\r\n");
    // Written whole through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(WriteResultListCsv(dir.path() + "/missing/x.csv", rows));
}

}  // namespace

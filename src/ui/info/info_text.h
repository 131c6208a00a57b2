#pragma once
// Pure text shaping of the information views: wrapped text blocks, chip-distribution rows, row texts
// of the news, research and announcement lists, and the detail texts. No window is touched here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/records.h"

// Paragraphs of the text (a single line break joins, two or more separate), white space collapsed,
// each wrapped to lines of at most `width` characters; paragraphs separated by a blank line.
wxString JoinTextBlocks(const std::string& text, int width);

// The rows of one chip-distribution range, in order: one "no data" row for an invalid range, else five.
std::vector<wxString> ChipDistributionRows(const wxString& title, const ChipDistRange& range);
// Adds one row to the caller's list at its running row index (which then grows by one): the chip
// list is the caller's own control, so the rows reach it through this adder.
using ChipRowAdder = std::function<void(const wxString& row)>;
// Adds the rows of one range (ChipDistributionRows) through the adder.
void FormatChipDistributionText(const ChipRowAdder& addRow, const wxString& title, const ChipDistRange& range);

// Row texts of the paged lists (UTF-8).
std::string NewsPageRowText(const NewsItem& item);
std::string ResearchRowText(const NewsItem& item);
std::string AnnouncementRowText(const AnnouncementItem& item);

// Page buttons of a paged list: "上一页" above page 1, "下一页" while no page count is known or the
// current page is below it.
struct PageButtons {
    bool previous = false;
    bool next = false;
};
PageButtons PageButtonsFor(int32_t page, int32_t pageCount);

// The list row merged with a fetched detail: the detail's non-empty fields win.
NewsItem MergeNewsDetail(const NewsItem& row, const NewsItem& detail);
NewsItem MergeResearchDetail(const NewsItem& row, const NewsItem& detail);
AnnouncementItem MergeAnnouncementDetail(const AnnouncementItem& row, const AnnouncementItem& detail);
// Writes a fetched announcement back to the stored row with the same announcement code (the list may
// have paged or reloaded while the detail was on its way); false when no row carries that code.
bool WriteBackAnnouncement(std::vector<AnnouncementItem>& items, const AnnouncementItem& merged);

// Detail texts, as lines of "label,value" for SplitKeyValueLines, or rows where the view builds them.
wxString NewsDetailText(const NewsItem& item);
wxArrayString RatingDetailRows(const NewsItem& item);
// `reasonMessage` is the user message of a failed body request (already mapped), empty when none.
wxString AnnouncementDetailText(const AnnouncementItem& item, const std::string& body, const std::string& reasonMessage);
wxString StockPoolDetailText(const StockPoolItem& item);

// The rows of the AI analysis text: one per paragraph, format marks removed, white space collapsed.
std::vector<std::string> AiAnalysisRows(const std::string& text);

// Rows of the market-calendar table (category, code, name, reason) from its text lines. A line in
// 【】 names the category of the lines after it; "日期:" lines and empty lines are skipped.
using CalendarRow = std::vector<std::string>;
std::vector<CalendarRow> MakeAnnouncementReasonRows(const std::vector<std::string>& lines);
// The row maker as the table calls it: an error passes on unchanged with no rows.
void ParseAnnouncementReasons(const std::function<void(const std::vector<CalendarRow>&, const std::string&)>& done,
                              const std::vector<std::string>& lines, const std::string& error);

#pragma once
// Rows of the company data pages (F10) and the financial statements, and the statement chooser's
// rules. Pure functions over the records; the dialogs only show what these return.
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"

struct F10Page {
    std::string title;
    std::string path;
};
// The 16 data pages in their fixed order.
const std::vector<F10Page>& GetF10Pages();

// A JSON value as text: a string unchanged, a number with six decimals, true "1", false "0", null
// empty, an object or array as compact JSON.
std::string FormatCompanyInfoItem(const std::string& json);
// The lines of a member whose value holds JSON text (an array of items or an object), appended to rows.
void FormatF10Records(const std::string& label, const std::string& value, std::vector<std::string>& rows);
// The rows of a page reply: header rows, then each record's members by their labels, each record
// closed by a separator. An error gives the single failure row (the message already mapped).
std::vector<std::string> F10PageRows(const StockItem& stock, const F10Page& page,
                                     const std::vector<FinancialRecord>& records, const std::string& errorMessage);

// The statement types of the chooser, and the request path of a choice (the first for any other).
const std::vector<F10Page>& FinancialStatementTypes();
std::string FinancialStatementPath(int32_t choice);
// Quarter ends of the current year and the 12 before it, newest first, none after today.
std::vector<std::string> FormatReportDate(int year, int month, int day);
// Empty when the stock's statements can be asked for; else the status text that refuses them.
std::string FinancialStatementRefusal(const StockItem& stock);
// The request's date bounds from the two boxes: "全部" or empty is no bound; a reversed pair is swapped.
void FinancialStatementRange(const std::string& startBox, const std::string& endBox, std::string& start,
                             std::string& end);
// The rows of a statement reply: every member of every record by its label, a separator after each record.
std::vector<std::string> FinancialStatementRows(const std::vector<FinancialRecord>& records,
                                                const std::string& errorMessage);

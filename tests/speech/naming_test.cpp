// Cleaning of labels, the naming pass over window trees and the spoken text of list rows.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "gui_test_support.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"

namespace {

// Each case pairs a raw label with what CleanAccessibleName and CleanLabelText must make of it.
// The accessible name also drops a trailing kind word such as 列表 or 按钮, a trailing "…", and runs
// of spaces, while the label text keeps them; "A    B" becomes "A B" only in the first.
struct CleanCase {
    const char* label;
    const char* accessible;
    const char* labelText;
};

// A label made only of kind words ("列表", "工具栏 窗口 标签") cleans to an empty accessible name but keeps
// its label text. So such a name cannot stand alone.
TEST(CleanNames, TableOfLabels) {
    const CleanCase cases[] = {
        {"保存(&S)...", "保存", "保存"},
        {"自选股列表", "自选股", "自选股列表"},
        {"确定\tCtrl+Enter", "确定", "确定"},
        {"名称：", "名称", "名称"},
        {"A  B", "A B", "A  B"},
        {"A    B", "A B", "A    B"},
        {"查看(&V)...", "查看", "查看"},
        {"更多…", "更多", "更多…"},
        {"删除按钮", "删除", "删除按钮"},
        {"  &File  ", "File", "File"},
        // An unclosed mnemonic group is not a group: only the characters go.
        {"打开(&O", "打开O", "打开O"},
        // Every group goes, also after a first one.
        {"甲(&A)乙(&B)丙", "甲乙丙", "甲乙丙"},
        {"(Ctrl)", "Ctrl", "Ctrl"},
        {"", "", ""},
        {"列表", "", "列表"},
        {"工具栏 窗口 标签", "", "工具栏 窗口 标签"},
    };
    for (const CleanCase& c : cases) {
        // The raw label goes into each failure message so a failing row of the table can be told
        // apart from the others.
        EXPECT_EQ(CleanAccessibleName(U(c.label)).utf8_string(), c.accessible) << "label: " << c.label;
        EXPECT_EQ(CleanLabelText(U(c.label)).utf8_string(), c.labelText) << "label: " << c.label;
    }
}

// Only the fields that RowAccessibleText reads are set here; is_quote_row picks between the built
// quote phrase and the plain text fields.
struct Row {
    std::string text, accessible_text;
    int is_quote_row = 0;
    std::string name, code, price_text, change_text, change_percent_text;
};

TEST(RowAccessibleText, QuoteAndTextRows) {
    Row quote;
    quote.is_quote_row = 1;
    quote.name = "平安银行";
    quote.code = "000001";
    quote.price_text = "12.30";
    quote.change_text = "0.10";
    quote.change_percent_text = "0.82%";
    // The quote phrase joins name, code, "最新" price, "涨跌" change and "涨幅" percent with full-width
    // commas.
    EXPECT_EQ(RowAccessibleText(quote).utf8_string(), "平安银行，000001，最新 12.30，涨跌 0.10，涨幅 0.82%");

    Row partial = quote;
    partial.code.clear();
    partial.change_text.clear();
    // An empty field drops out with its word and its comma: without code and change the phrase
    // keeps three parts.
    EXPECT_EQ(RowAccessibleText(partial).utf8_string(), "平安银行，最新 12.30，涨幅 0.82%");

    Row spoken = quote;
    spoken.accessible_text = "已读文本";
    // A set accessible_text replaces the built phrase even on a quote row.
    EXPECT_EQ(RowAccessibleText(spoken).utf8_string(), "已读文本");

    Row text;
    text.text = "新闻";
    // A text row with no accessible_text reads its text; once accessible_text is set, that is read
    // instead.
    EXPECT_EQ(RowAccessibleText(text).utf8_string(), "新闻");
    text.accessible_text = "新闻，今日";
    EXPECT_EQ(RowAccessibleText(text).utf8_string(), "新闻，今日");
    // A text row never builds the quote phrase, whatever fields it carries.
    Row textWithFields = quote;
    textWithFields.is_quote_row = 0;
    textWithFields.text = "";
    // With is_quote_row 0 and empty text the result is empty, although name, code and prices are
    // still filled in.
    EXPECT_EQ(RowAccessibleText(textWithFields).utf8_string(), "");
}

// Each test gets a fresh top-level frame to parent its windows; TearDown destroys it together with
// its children.
class NamingPass : public ::testing::Test {
protected:
    void SetUp() override {
        speech_test::EnsureToolkit();
        frame = new wxFrame(nullptr, wxID_ANY, "naming");
    }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
};

TEST_F(NamingPass, CustomNamesAndGenericNames) {
    auto* named = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("导航"));
    auto* generic = new wxButton(frame, wxID_ANY, U("确定(&O)"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "Button");
    auto* panelNamed = new wxButton(frame, wxID_ANY, U("取消"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, " panel ");
    // "Button" and " panel " count as generic names, the latter despite its surrounding spaces,
    // and a null window has no custom name.
    EXPECT_TRUE(HasCustomWindowName(named));
    EXPECT_FALSE(HasCustomWindowName(generic));
    EXPECT_FALSE(HasCustomWindowName(panelNamed));
    EXPECT_FALSE(HasCustomWindowName(nullptr));

    // The custom name 导航 wins over the offered "别的". The generic ones take the cleaned label, so
    // "确定(&O)" becomes "确定".
    ApplyAccessibleName(named, U("别的"));
    ApplyAccessibleName(generic, generic->GetLabel());
    ApplyAccessibleName(panelNamed, panelNamed->GetLabel());
    EXPECT_EQ(named->GetName().utf8_string(), "导航");
    EXPECT_EQ(generic->GetName().utf8_string(), "确定");
    EXPECT_EQ(panelNamed->GetName().utf8_string(), "取消");

    // An unnamed panel with an empty label becomes an area.
    auto* bare = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    // A generic panel offered an empty label falls back to the word 区域.
    ApplyAccessibleName(bare, "");
    EXPECT_EQ(bare->GetName().utf8_string(), "区域");
    // A null window is ignored.
    ApplyAccessibleName(nullptr, "x");  // no crash
}

TEST_F(NamingPass, PanelsTakeTheCaptionBeforeThemOrTheParentName) {
    auto* root = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("行情"));
    // The pass below names this panel from its parent: 行情 plus 区域 gives "行情区域".
    auto* first = new wxPanel(root);  // no caption before it: the parent's name
    new wxStaticText(root, wxID_ANY, U("涨幅榜"));
    auto* second = new wxPanel(root);
    new wxStaticText(root, wxID_ANY, U("资金栏"));
    auto* third = new wxPanel(root);
    auto* fourth = new wxPanel(root);  // the caption stays for later panels

    auto* unnamedRoot = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "");
    auto* lone = new wxPanel(unnamedRoot);

    NameAccessibleAreas(root);
    NameAccessibleAreas(unnamedRoot);
    EXPECT_EQ(first->GetName().utf8_string(), "行情区域");
    // The caption before a panel names it: "涨幅榜" gains 区域 while "资金栏" is taken as it stands. The
    // same caption still names a later panel when no new caption comes between them.
    EXPECT_EQ(second->GetName().utf8_string(), "涨幅榜区域");
    EXPECT_EQ(third->GetName().utf8_string(), "资金栏");
    EXPECT_EQ(fourth->GetName().utf8_string(), "资金栏");
    // A parent with an empty name leaves only the bare 区域.
    EXPECT_EQ(lone->GetName().utf8_string(), "区域");

    // Running the pass again changes nothing.
    NameAccessibleAreas(root);
    // The names given by the first run now count as custom, so they are not built again; "涨幅榜区域"
    // does not grow a second 区域.
    NameAccessibleAreas(unnamedRoot);
    EXPECT_EQ(second->GetName().utf8_string(), "涨幅榜区域");
    EXPECT_EQ(lone->GetName().utf8_string(), "区域");
}

TEST_F(NamingPass, ControlsTakeHintsCaptionsAndLabels) {
    auto* root = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("表单"));
    auto* hinted = new wxTextCtrl(root, wxID_ANY);
    hinted->SetHint(U("请输入股票代码"));
    new wxStaticText(root, wxID_ANY, U("名称(&N)："));
    auto* captioned = new wxTextCtrl(root, wxID_ANY);
    auto* second = new wxTextCtrl(root, wxID_ANY);  // the caption was used up by the field before
    new wxStaticText(root, wxID_ANY, U("排序"));
    auto* choice = new wxChoice(root, wxID_ANY);
    auto* box = new wxCheckBox(root, wxID_ANY, U("使用三方通道朗读(&U)"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "checkbox");
    auto* defaultNamed = new wxCheckBox(root, wxID_ANY, U("显示自选股报价信息"));  // the toolkit's name "check"
    auto* saved = new wxButton(root, wxID_ANY, U("保存(&S)..."), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
    auto* ownName = new wxButton(root, wxID_ANY, U("关闭"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, U("关闭按钮"));

    // A hint names a field before any caption does. A caption such as "名称(&N)：" is cleaned to 名称
    // and names only the next control. Generic names such as "checkbox" or the toolkit's "check"
    // give way to the control's own cleaned label, and the custom "关闭按钮" loses only its kind word.
    NameAccessibleAreas(root);
    EXPECT_EQ(hinted->GetName().utf8_string(), "请输入股票代码");
    EXPECT_EQ(captioned->GetName().utf8_string(), "名称");
    EXPECT_EQ(second->GetName().utf8_string(), "text");  // kept its own (generic) name
    EXPECT_EQ(choice->GetName().utf8_string(), "排序");
    EXPECT_EQ(box->GetName().utf8_string(), "使用三方通道朗读");
    EXPECT_EQ(defaultNamed->GetName().utf8_string(), "显示自选股报价信息");
    EXPECT_EQ(saved->GetName().utf8_string(), "保存");
    // A custom name is only cleaned.
    EXPECT_EQ(ownName->GetName().utf8_string(), "关闭");
}

}  // namespace

/*
 * Maps the short field keys of company data pages and financial statements to Chinese display
 * labels. GetF10FieldLabels keeps one label map per page path and picks it by exact path.
 * FinancialFieldLabels keeps a single table for every statement. Both tables are function-local
 * statics, built on the first call with thread-safe initialisation and never changed, so the
 * references they hand out stay valid for the rest of the run.
 */
#include "ui/info/info_labels.h"

using LabelMap = std::map<std::string, std::string>;

// Lookup uses the exact path string: "hscp/gsjj" finds its map, while "HSCP/gsjj" or "hscp/gsjj/"
// get the empty map.
const LabelMap& GetF10FieldLabels(const std::string& pagePath) {
    // The same key can mean different things on different pages, so labels must come from the
    // page's own map. "rprice" is 注册资本 on hscp/gsjj but 解禁股流通市值(亿元) on hscp/jjxs. "sdgd" is 十大股东
    // on hscp/sdgd but 十大流通股东 on hscp/ltgd. The three hscp/lj pages carry identical maps of name,
    // title, sdate and edate.
    static const std::map<std::string, LabelMap> tables = {
        {"hscp/gsjj",
         {{"name", "公司名称"}, {"ename", "公司英文名称"}, {"market", "上市市场"}, {"idea", "概念及板块"},
          {"ldate", "上市日期"}, {"sprice", "发行价格（元）"}, {"principal", "主承销商"}, {"rdate", "成立日期"},
          {"rprice", "注册资本"}, {"instype", "机构类型"}, {"organ", "组织形式"}, {"secre", "董事会秘书"},
          {"phone", "公司电话"}, {"sphone", "董秘电话"}, {"fax", "公司传真"}, {"sfax", "董秘传真"},
          {"email", "公司电子邮箱"}, {"semail", "董秘电子邮箱"}, {"site", "公司网站"}, {"post", "邮政编码"},
          {"infosite", "信息披露网址"}, {"oname", "证券简称更名历史"}, {"addr", "注册地址"}, {"oaddr", "办公地址"},
          {"desc", "公司简介"}, {"bscope", "经营范围"}, {"printype", "承销方式"}, {"referrer", "上市推荐人"},
          {"putype", "发行方式"}, {"pe", "发行市盈率"}, {"firgu", "首发前总股本（万股）"},
          {"lastgu", "首发后总股本（万股）"}, {"realgu", "实际发行量（万股）"}, {"planm", "预计募集资金（万元）"},
          {"realm", "实际募集资金合计（万元）"}, {"pubfee", "发行费用总额（万元）"}, {"collect", "募集资金净额（万元）"},
          {"signfee", "承销费用（万元）"}, {"pdate", "招股公告日"}}},
        {"hscp/sszs", {{"mc", "指数名称"}, {"dm", "指数代码"}, {"ind", "进入日期"}, {"outd", "退出日期"}}},
        {"hscp/ljgg", {{"name", "姓名"}, {"title", "职务"}, {"sdate", "起始日期"}, {"edate", "终止日期"}}},
        {"hscp/ljds", {{"name", "姓名"}, {"title", "职务"}, {"sdate", "起始日期"}, {"edate", "终止日期"}}},
        {"hscp/ljjj", {{"name", "姓名"}, {"title", "职务"}, {"sdate", "起始日期"}, {"edate", "终止日期"}}},
        {"hscp/jnfh",
         {{"sdate", "公告日期"}, {"give", "每10股送股(股)"}, {"change", "每10股转增(股)"}, {"send", "每10股派息(元)"},
          {"line", "进度"}, {"cdate", "除权除息日"}, {"edate", "股权登记日"}, {"hdate", "红股上市日"}}},
        {"hscp/jnzf",
         {{"sdate", "公告日期"}, {"type", "发行方式"}, {"price", "发行价格"}, {"tprice", "实际募集资金总额"},
          {"fprice", "发行费用总额"}, {"amount", "实际发行数量"}}},
        {"hscp/jjxs",
         {{"rdate", "解禁日期"}, {"ramount", "解禁数量(万股)"}, {"rprice", "解禁股流通市值(亿元)"},
          {"batch", "上市批次"}, {"pdate", "公告日期"}}},
        {"hscp/jdlr",
         {{"date", "截止日期"}, {"income", "营业收入（万元）"}, {"expend", "营业支出（万元）"},
          {"profit", "营业利润（万元）"}, {"totalp", "利润总额（万元）"}, {"reprofit", "净利润（万元）"},
          {"basege", "基本每股收益(元/股)"}, {"ettege", "稀释每股收益(元/股)"}, {"otherp", "其他综合收益（万元）"},
          {"totalcp", "综合收益总额（万元）"}}},
        {"hscp/jdxj",
         {{"date", "截止日期"}, {"jyin", "经营活动现金流入小计（万元）"}, {"jyout", "经营活动现金流出小计（万元）"},
          {"jyfinal", "经营活动现金流量净额（万元）"}, {"tzin", "投资活动现金流入小计（万元）"},
          {"tzout", "投资活动现金流出小计（万元）"}, {"tzfinal", "投资活动现金流量净额（万元）"},
          {"czin", "筹资活动现金流入小计（万元）"}, {"czout", "筹资活动现金流出小计（万元）"},
          {"czfinal", "筹资活动现金流量净额（万元）"}, {"hl", "汇率变动影响（万元）"}, {"cashinc", "现金净增加额（万元）"},
          {"cashs", "期初现金余额（万元）"}, {"cashe", "期末现金余额（万元）"}}},
        {"hscp/yjyg",
         {{"pdate", "公告日期"}, {"rdate", "报告期"}, {"type", "类型"}, {"abs", "业绩预告摘要"},
          {"old", "上年同期每股收益(元)"}}},
        // The financial indicators page: the labels the service's keys are known by, plus standard
        // terms for the further keys its replies carry.
        {"hscp/cwzb",
         {{"date", "报告日期"}, {"tbmg", "摊薄每股收益(元)"}, {"mgsy", "每股收益_调整后(元)"},
          {"mgjz", "每股净资产_调整前(元)"}, {"mgjzad", "每股净资产_调整后(元)"}, {"zclr", "总资产利润率(%)"},
          {"jzsy", "净资产收益率(%)"}, {"yszz", "应收账款周转率(次)"}, {"yszzt", "应收账款周转天数(天)"},
          {"chzz", "存货周转天数(天)"}, {"yszk23", "2-3年以内应收账款(元)"}, {"yszk3", "3年以内应收账款(元)"},
          {"yfhk23", "2-3年以内预付货款(元)"}, {"yfhk3", "3年以内预付货款(元)"},
          {"jqmg", "加权每股收益(元)"}, {"kfmg", "扣除非经常性损益后的每股收益(元)"},
          {"mgjy", "每股经营性现金流(元)"}, {"zcfzl", "资产负债率(%)"}}},
        {"hscp/sdgd",
         {{"jzrq", "截止日期"}, {"ggrq", "公告日期"}, {"gdsm", "股东说明"}, {"gdzs", "股东总数"},
          {"pjcg", "平均持股(股)"}, {"sdgd", "十大股东"}}},
        {"hscp/ltgd", {{"jzrq", "截止日期"}, {"ggrq", "公告日期"}, {"sdgd", "十大流通股东"}}},
        {"hscp/gdbh", {{"jzrq", "截止日期"}, {"gdhs", "股东户数"}, {"bh", "比上期变化情况"}}},
        {"hscp/jjcg",
         {{"jzrq", "截止日期"}, {"jjmc", "基金名称"}, {"jjdm", "基金代码"}, {"ccsl", "持仓数量(股)"},
          {"ltbl", "占流通股比例(%)"}, {"cgsz", "持股市值（元）"}, {"jzbl", "占净值比例(%)"}}},
    };
    // One shared static empty map, so an unknown path is answered with a reference that outlives
    // the call rather than one to a temporary.
    static const LabelMap empty;
    auto found = tables.find(pagePath);
    // Always a reference into static storage, never a copy, so callers may keep it across calls
    // without it dangling.
    return found == tables.end() ? empty : found->second;
}

// Unlike the page maps, this table is unordered and has no per-page split, so a key carries one
// label across every statement.
const std::unordered_map<std::string, std::string>& FinancialFieldLabels() {
    // Keys match as whole strings with their punctuation: "dysyzj(j:js)" and "qz:fzgszfgsssgdglr"
    // are single keys, not patterns. Some keys also appear in the page maps with other wording.
    // "zcfzl" is 资产负债率 here but 资产负债率(%) on hscp/cwzb, so the table a caller picks decides the
    // label shown.
    static const std::unordered_map<std::string, std::string> table = {
        // Labels the service's keys are known by.
        {"agdhs", "A股东户数"}, {"bgdhs", "B股东户数"}, {"ch", "存货"}, {"dysyzj(j:js)", "递延收益增加(减:减少)"},
        {"hbzj", "货币资金"}, {"hgdhs", "H股东户数"}, {"j_kcg", "减:库存股"}, {"jbmgsy", "基本每股收益"},
        {"jlr", "净利润"}, {"jlrhfcjcx", "净利润(扣除非经常性损益后)"}, {"jlv", "净利率"}, {"lrze", "利润总额"},
        {"mlv", "毛利率"}, {"qz:fzgszfgsssgdglr", "其中:子公司支付给少数股东的股利、利润"},
        {"sszb", "实收资本(或股本)"}, {"xzyhyhkjzje", "向中央银行借款净增加额(万元)"},
        {"yjswgwgdjz(j:js)", "已结算尚未完工款的增加(减:减少)"}, {"ysltag", "已上市流通A股"},
        {"ywgwswjskdjs(j:zj)", "已完工尚未结算款的减少(减:增加)"}, {"zczj", "资产总计"},
        // Standard accounting terms for the further keys the statements carry.
        {"jzrq", "截止日期"}, {"ggrq", "公告日期"}, {"bdrq", "变动日期"}, {"bdyy", "变动原因"},
        {"yszk", "应收账款"}, {"gdzc", "固定资产"}, {"dqjk", "短期借款"}, {"fzhj", "负债合计"},
        {"zbgj", "资本公积"}, {"wfplr", "未分配利润"}, {"syzqyhj", "所有者权益合计"}, {"ldzchj", "流动资产合计"},
        {"ldfzhj", "流动负债合计"}, {"yyzsr", "营业总收入"}, {"yysr", "营业收入"}, {"yyzcb", "营业总成本"},
        {"yycb", "营业成本"}, {"xsfy", "销售费用"}, {"glfy", "管理费用"}, {"cwfy", "财务费用"}, {"yylr", "营业利润"},
        {"sdsfy", "所得税费用"}, {"jyhdxjlrxj", "经营活动现金流入小计"}, {"jyhdxjlcxj", "经营活动现金流出小计"},
        {"jyhdcsdxjlje", "经营活动产生的现金流量净额"}, {"tzhdxjlrxj", "投资活动现金流入小计"},
        {"tzhdxjlcxj", "投资活动现金流出小计"}, {"tzhdcsdxjlxj", "投资活动产生的现金流量净额"},
        {"czhdxjlrxj", "筹资活动现金流入小计"}, {"czhdxjlcxj", "筹资活动现金流出小计"},
        {"czhdcsdxjlxj", "筹资活动产生的现金流量净额"}, {"qmxjjxjdhwye", "期末现金及现金等价物余额"},
        {"xsmgsy", "稀释每股收益"}, {"mgjzc", "每股净资产"}, {"mgzbgjj", "每股资本公积金"},
        {"mgwfplr", "每股未分配利润"}, {"mgjyhdxjl", "每股经营活动现金流量"}, {"jzcsyl", "净资产收益率"},
        {"zcfzl", "资产负债率"}, {"zgb", "总股本"}, {"xsltgf", "限售流通股份"}, {"gdmc", "股东名称"},
        {"cgsl", "持股数量"}, {"cgbl", "持股比例"}, {"cgpm", "持股排名"}, {"gfxz", "股份性质"}, {"gdzs", "股东总数"},
    };
    // Built on the first call and returned by reference, the same lifetime as the page maps.
    return table;
}

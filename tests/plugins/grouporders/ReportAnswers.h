/*
 * Builds packed one-row report bodies that tests can push into the page or read back into records.
 * For each kind of report, one function gives the field names, one the matching values, and a
 * third packs both with Answer() in the Biz2 format. Names and values are paired only by position,
 * so the two lists must keep the same length and order. They are separate so that a test can
 * change or drop a field before packing, as OrderRulesTest does.
 */
#pragma once
// Pushed order (644491) and fill (644492) reports as the back end sends them,
// for the group plug-in's tests: one row, every field of the report.

#include <string>
#include <vector>

#include "tests/plugins/group/PackSupport.h"

namespace grouptest {

// Built once and handed out by reference; a test that wants fewer fields takes a copy first. Tests
// also overwrite values by index, such as 4 for entrust_bs and 5 for futures_direction, so a new
// field belongs at the end or those indexes must follow.
inline const std::vector<std::string>& OrderReportFields() {
  static const std::vector<std::string> names = {"entrust_no",      "futures_account",
                                                 "futu_exch_type",  "contract_code",
                                                 "entrust_bs",      "futures_direction",
                                                 "hedge_type",      "fund_account",
                                                 "futu_report_no",  "firm_no",
                                                 "operator_no",     "client_group",
                                                 "entrust_amount",  "business_total_amount",
                                                 "cacel_amount",    "entrust_price",
                                                 "entrust_status",  "branch_no",
                                                 "batch_no",        "futu_entrust_type",
                                                 "amount_per_hand", "curr_time",
                                                 "confirm_no",      "frozen_fare"};
  return names;
}

// An order report of cu2601 (F3), two lots bought to open at 2850 for the
// client under order number `no`.
inline std::vector<std::string> OrderReportValues(const std::string& no, const std::string& account,
                                                  const std::string& status,
                                                  const std::string& cancelled = "0") {
  // One value for each of the 24 names. The local number is "L" plus the order number, so 1002
  // gives L1002 in the log texts. The filled total stays 0 whatever the state, and only the
  // cancelled amount can be set.
  return {no,  "F1", "F3",      "cu2601", "1",    "1", "0", account, "L" + no, "",      "",   "0",
          "2", "0",  cancelled, "2850",   status, "1", "7", "0",     "5",      "93000", "C1", "0"};
}

// Packs a well-formed report; the state is passed through unchecked, so any code can be tried.
inline std::string OrderReport(const std::string& no, const std::string& account, const std::string& status,
                               const std::string& cancelled = "0") {
  return Answer(TBizFormat::Biz2, OrderReportFields(), {OrderReportValues(no, account, status, cancelled)});
}

// The 27 names are those of the order report plus the fill's number, price and amount, with
// business_time in place of curr_time. The additions shift the positions: entrust_bs is at index 5
// here but at 4 in the order report, so indexes cannot be shared between the two.
inline const std::vector<std::string>& FillReportFields() {
  static const std::vector<std::string> names = {"entrust_no",
                                                 "futures_account",
                                                 "futu_exch_type",
                                                 "futu_business_no",
                                                 "contract_code",
                                                 "entrust_bs",
                                                 "futures_direction",
                                                 "business_price",
                                                 "business_amount",
                                                 "hedge_type",
                                                 "fund_account",
                                                 "futu_report_no",
                                                 "firm_no",
                                                 "operator_no",
                                                 "client_group",
                                                 "entrust_amount",
                                                 "business_total_amount",
                                                 "cacel_amount",
                                                 "entrust_price",
                                                 "entrust_status",
                                                 "branch_no",
                                                 "batch_no",
                                                 "futu_entrust_type",
                                                 "amount_per_hand",
                                                 "business_time",
                                                 "confirm_no",
                                                 "frozen_fare"};
  return names;
}

// A fill report of `amount` lots at 2850 for the same order.
inline std::vector<std::string> FillReportValues(const std::string& no, const std::string& account,
                                                 const std::string& amount, const std::string& status) {
  // The ordered amount is fixed at 2 and the order's total at 0, whatever `amount` says. A test
  // can therefore push 3 lots for an order of 2, and the page has to add the lots itself, since no
  // total is given to replace the row's amount. The fill number is B1 for every report.
  return {no,  "F1", "F3", "B1", "cu2601", "1",    "1", "2850", amount, "0", account, "L" + no, "", "",
          "0", "2",  "0",  "0",  "2850",   status, "1", "7",    "0",    "5", "93001", "C1",     "0"};
}

inline std::string FillReport(const std::string& no, const std::string& account, const std::string& amount,
                              const std::string& status) {
  // Fill and order reports differ in their fields, not in the packing; the function number given
  // to QueueAnswer tells the window which of them it gets.
  return Answer(TBizFormat::Biz2, FillReportFields(), {FillReportValues(no, account, amount, status)});
}

}  // namespace grouptest

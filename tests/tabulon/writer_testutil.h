// Helpers that the tests of both spreadsheet writers (Excel 2003 XML and .ods) share: workbooks
// with a fixed creation time and documents cut into their CR LF lines.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "tabulon/tabulon.h"

namespace writertest {

// 4 March 2012, 05:06:07.890: the documents say 2012-03-04T05:06:07Z.
inline TDateTime FixedCreated() { return EncodeDate(2012, 3, 4) + EncodeTime(5, 6, 7, 890); }

// A workbook with SheetCount sheets of Cols x Rows cells and a fixed creation time.
inline std::unique_ptr<TTABULON> NewWorkbook(int SheetCount = 1, int Cols = 0, int Rows = 0) {
  auto workbook = std::make_unique<TTABULON>(nullptr);
  workbook->DocumentProperties()->SetCreated(FixedCreated());
  workbook->Sheets()->SetCount(SheetCount);
  for (int i = 0; i < SheetCount; ++i) {
    workbook->Sheets()->Sheet(i)->SetColCount(Cols);
    workbook->Sheets()->Sheet(i)->SetRowCount(Rows);
  }
  return workbook;
}

// The lines of a document whose lines end with CR LF (the last one without).
inline std::vector<std::string> Lines(std::string_view Text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = Text.find("\r\n"); at != std::string_view::npos; at = Text.find("\r\n", from)) {
    lines.emplace_back(Text.substr(from, at - from));
    from = at + 2;
  }
  lines.emplace_back(Text.substr(from));
  return lines;
}

}  // namespace writertest

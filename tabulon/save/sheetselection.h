// The sheet selection of one save, as both spreadsheet writers hold it.
#pragma once

#include <cstdint>

#include "tabulon/save/savehelpers.h"

class TTABULON;

// The sheets one save writes and the table names it writes them under, made by
// PrepareSheetSelection from the save's SheetNumbers and SheetNames and released with the
// selection, on every way out of the save.
class TSheetSelection {
 public:
  TSheetSelection(const TTABULON& Workbook, const TKESaveIntArray& SheetNumbers, const TKESaveStrArray& SheetNames)
      : FSelected(PrepareSheetSelection(Workbook, SheetNumbers, SheetNames, FPageIndexes, FPageNames, FPageCount)) {}
  ~TSheetSelection() { ReleaseSheetSelection(FPageIndexes, FPageNames); }
  TSheetSelection(const TSheetSelection&) = delete;
  TSheetSelection& operator=(const TSheetSelection&) = delete;

  // False when no valid sheet was selected: the save writes nothing.
  bool Selected() const { return FSelected; }
  const TKESaveIntArray& PageIndexes() const { return FPageIndexes; }
  const TKESaveStrArray& PageNames() const { return FPageNames; }
  int32_t PageCount() const { return FPageCount; }

 private:
  // Declared before FSelected, which PrepareSheetSelection fills them for.
  TKESaveIntArray FPageIndexes;
  TKESaveStrArray FPageNames;
  int32_t FPageCount = 0;
  bool FSelected;
};

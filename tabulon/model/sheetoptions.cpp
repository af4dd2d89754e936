/*
 * Copies one sheet's page setup into another: Assign takes each field from another TKSheetOptions
 * and passes any other source, or nullptr, to TPersistent::Assign.
 */
#include "tabulon/model/sheetoptions.h"

void TKSheetOptions::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TKSheetOptions*>(Source);
  if (!source) return TPersistent::Assign(Source);
  FActiveCol = source->FActiveCol;
  FActiveRow = source->FActiveRow;
  FMarginBottom = source->FMarginBottom;
  FMarginLeft = source->FMarginLeft;
  FMarginTop = source->FMarginTop;
  FMarginRight = source->FMarginRight;
  FPortraitOrientation = source->FPortraitOrientation;
  FCenterHorizontal = source->FCenterHorizontal;
  FCenterVertical = source->FCenterVertical;
  FStartPageNumber = source->FStartPageNumber;
  FHeaderMargin = source->FHeaderMargin;
  FFooterMargin = source->FFooterMargin;
  // The header and footer texts are std::string members, so these assignments copy the text rather
  // than share it.
  FHeaderData = source->FHeaderData;
  FFooterData = source->FFooterData;
  FPaperSize = source->FPaperSize;
}

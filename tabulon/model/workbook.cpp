/*
 * Implements the workbook's document properties and the workbook itself, which builds its
 * properties, style list, sheet list and default page settings once at construction, releases them
 * in a fixed order, keeps pixel sizes positive and copies new default options into its existing
 * object.
 */
#include "tabulon/model/workbook.h"

// ---------------------------------------------------------------------------------------------
// TTABULDocumentProperties

TTABULDocumentProperties::TTABULDocumentProperties() : FCreated(DocumentTime()) {}

void TTABULDocumentProperties::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TTABULDocumentProperties*>(Source);
  // Any source that is not a TTABULDocumentProperties goes to TPersistent::Assign instead.
  if (!source) return TPersistent::Assign(Source);
  SetAuthor(source->FAuthor);
  SetLastAuthor(source->FLastAuthor);
  FCreated = source->FCreated;
  SetCompany(source->FCompany);
  SetVersion(source->FVersion);
  FWindowHeight = source->FWindowHeight;
  FWindowWidth = source->FWindowWidth;
  FWindowTopX = source->FWindowTopX;
  FWindowTopY = source->FWindowTopY;
  FModeR1C1 = source->FModeR1C1;
}

// ---------------------------------------------------------------------------------------------
// TTABULON

TTABULON::TTABULON(TComponent* AOwner) : TComponent(AOwner) {
  FDocumentProperties = std::make_unique<TTABULDocumentProperties>();
  FStyles = std::make_unique<TKStyles>();
  // The sheet list gets the workbook itself, so sheets can read its pixel sizes and default
  // options.
  FSheets = std::make_unique<TKSheets>(this);
  FHorPixelSize = kDefaultPixelSizeMM;
  FVertPixelSize = kDefaultPixelSizeMM;
  FDefaultSheetOptions = std::make_unique<TKSheetOptions>();
}

TTABULON::~TTABULON() {
  FDefaultSheetOptions.reset();
  FDocumentProperties.reset();
  FStyles.reset();
  FSheets.reset();
}

void TTABULON::SetHorPixelSize(double Value) {
  // Zero, negative and NaN values all fail this test, so the old size stays.
  if (Value > 0) FHorPixelSize = Value;
}

void TTABULON::SetVertPixelSize(double Value) {
  if (Value > 0) FVertPixelSize = Value;
}

void TTABULON::SetDefaultSheetOptions(const TKSheetOptions* Value) {
  // Copying in place keeps every pointer from DefaultSheetOptions() valid.
  if (Value) FDefaultSheetOptions->Assign(Value);
}

// ---------------------------------------------------------------------------------------------
// What a sheet reads from its workbook (declared with the sheets)

double WorkbookPixelSizeMM(const TTABULON& Workbook, bool Horizontal) {
  return Horizontal ? Workbook.HorPixelSize() : Workbook.VertPixelSize();
}

const TKSheetOptions* WorkbookDefaultSheetOptions(const TTABULON& Workbook) { return Workbook.DefaultSheetOptions(); }

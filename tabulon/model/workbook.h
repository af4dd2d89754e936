// The workbook component: owner of the sheet list, the style list, the document properties and
// the page settings that new sheets start from. Including this header gives the whole model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tabulon/core/datetime.h"
#include "tabulon/core/persistent.h"
#include "tabulon/model/sheetoptions.h"
#include "tabulon/model/sheets.h"
#include "tabulon/styles/styles.h"

// File-level metadata and the window geometry that the writers put into a document.
class TTABULDocumentProperties : public TPersistent {
 public:
  // Strings "none" (Version "11.9999"), Created = DocumentTime(): the local date and time now, or
  // the moment SOURCE_DATE_EPOCH names.
  TTABULDocumentProperties();
  const char* ClassName() const override { return "TTABULDocumentProperties"; }
  // Copies all ten fields, Created exactly.
  void Assign(const TPersistent* Source) override;

  const std::string& Author() const { return FAuthor; }
  void SetAuthor(std::string Value) { FAuthor = std::move(Value); }
  const std::string& LastAuthor() const { return FLastAuthor; }
  void SetLastAuthor(std::string Value) { FLastAuthor = std::move(Value); }
  TDateTime Created() const { return FCreated; }
  void SetCreated(TDateTime Value) { FCreated = Value; }
  const std::string& Company() const { return FCompany; }
  void SetCompany(std::string Value) { FCompany = std::move(Value); }
  const std::string& Version() const { return FVersion; }
  void SetVersion(std::string Value) { FVersion = std::move(Value); }
  uint16_t WindowHeight() const { return FWindowHeight; }
  void SetWindowHeight(uint16_t Value) { FWindowHeight = Value; }
  uint16_t WindowWidth() const { return FWindowWidth; }
  void SetWindowWidth(uint16_t Value) { FWindowWidth = Value; }
  int32_t WindowTopX() const { return FWindowTopX; }
  void SetWindowTopX(int32_t Value) { FWindowTopX = Value; }
  int32_t WindowTopY() const { return FWindowTopY; }
  void SetWindowTopY(int32_t Value) { FWindowTopY = Value; }
  // Formulas are shown in R1C1 reference style.
  bool ModeR1C1() const { return FModeR1C1; }
  void SetModeR1C1(bool Value) { FModeR1C1 = Value; }

 private:
  std::string FAuthor = "none";
  std::string FLastAuthor = "none";
  TDateTime FCreated;
  std::string FCompany = "none";
  std::string FVersion = "11.9999";
  uint16_t FWindowHeight = 20000;
  uint16_t FWindowWidth = 20000;
  int32_t FWindowTopX = 150;
  int32_t FWindowTopY = 150;
  bool FModeR1C1 = false;
};

// The workbook. Sub-objects are created with it, changed in place and never replaced.
// Assign is not supported (the component base throws EConvertError).
class TTABULON : public TComponent {
 public:
  // AOwner may be nullptr; an owner destroys the workbook with itself.
  explicit TTABULON(TComponent* AOwner = nullptr);
  ~TTABULON() override;
  const char* ClassName() const override { return "TTABULON"; }

  TKSheets* Sheets() { return FSheets.get(); }
  const TKSheets* Sheets() const { return FSheets.get(); }
  TTABULDocumentProperties* DocumentProperties() { return FDocumentProperties.get(); }
  const TTABULDocumentProperties* DocumentProperties() const { return FDocumentProperties.get(); }
  TKStyles* Styles() { return FStyles.get(); }
  const TKStyles* Styles() const { return FStyles.get(); }

  // Millimetres per screen pixel: rows convert with HorPixelSize, columns with VertPixelSize.
  // The setters ignore values that are not greater than 0.
  double HorPixelSize() const { return FHorPixelSize; }
  void SetHorPixelSize(double Value);
  double VertPixelSize() const { return FVertPixelSize; }
  void SetVertPixelSize(double Value);

  // Page settings copied into each sheet when it is created. The setter copies Value into the
  // workbook's own object; nullptr is ignored.
  TKSheetOptions* DefaultSheetOptions() { return FDefaultSheetOptions.get(); }
  const TKSheetOptions* DefaultSheetOptions() const { return FDefaultSheetOptions.get(); }
  void SetDefaultSheetOptions(const TKSheetOptions* Value);

 private:
  std::unique_ptr<TTABULDocumentProperties> FDocumentProperties;
  std::unique_ptr<TKStyles> FStyles;
  std::unique_ptr<TKSheets> FSheets;
  double FHorPixelSize = kDefaultPixelSizeMM;
  double FVertPixelSize = kDefaultPixelSizeMM;
  std::unique_ptr<TKSheetOptions> FDefaultSheetOptions;
};

// The main window: loads a .r flight log, charts six of its quantities with a value cursor,
// lets each chart be switched on and off, and exports the report (ODS / Excel XML) and the
// flight path (KML). Every outcome that is not plain success becomes a line in MemoLog.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>

#include "app/filedialogs.h"
#include "base/messagelog.h"
#include "flightlog/flylog.h"

class QAction;
class QCheckBox;
class QCustomPlot;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TChartLegend;
class TChartNavigator;
class TCursorLine;
class TLineSeries;
class TTABULON;

// The message log box seen as a TMessageLog: one line per Add.
class TMemoLog : public TMessageLog {
 public:
  explicit TMemoLog(QPlainTextEdit* Memo) : FMemo(Memo) {}
  void Add(const std::string& Line) override;

 private:
  QPlainTextEdit* FMemo;
};

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* Parent = nullptr);
  ~TfrmMain() override;

  // The file dialogs are run through this runner (tests answer them themselves).
  void SetFileDialogRunner(std::unique_ptr<TFileDialogRunner> Runner);

  // Loads FileName exactly as the load command does once its dialog is confirmed: a log given
  // on the command line or dropped on the window.
  void OpenLogFile(const QString& FileName);

  // Components.
  QCustomPlot* FlyChart;
  TLineSeries* SerMSL_Altitude;
  TLineSeries* SerSpeed;
  TLineSeries* SerSysBatVol;
  TLineSeries* SerSysBatCur;
  TLineSeries* SerSysBatVideo;
  TLineSeries* SerTemperature;
  TCursorLine* SerLine;
  QWidget* PanelRight;
  QWidget* PanelBTN;
  QPushButton* btnLoad;
  QPushButton* btnSave;
  QPushButton* btnSaveKml;
  QGroupBox* CBGShowChart;
  std::array<QCheckBox*, 6> CBGShowChartItems;
  TChartLegend* CharLegend;
  QLabel* LabelHint;
  QWidget* PanelLog;
  QLabel* LabelMSG;
  QPlainTextEdit* MemoLog;
  TFileDialog ODR;
  TFileDialog SDXML;
  TFileDialog SDKML;
  std::unique_ptr<TTABULON> TABUL;
  QMenuBar* MainMenu;
  QMenu* mnuFile;
  QAction* mnuLoadR;
  QAction* mnuSaveXMLSS;
  QAction* mnuSaveKML;
  QAction* MenuItem2;
  QAction* mnuClose;
  QMenu* mnuHelp;
  QAction* mnuAbout;

  // The series in chart order.
  const std::array<TLineSeries*, 6>& Series() const { return FSeries; }

 public slots:
  void FormCreate();
  void btnLoadClick();
  void mnuLoadRClick();
  void btnSaveClick();
  void mnuSaveXMLSSClick();
  void btnSaveKmlClick();
  void mnuSaveKMLClick();
  void CBGShowChartItemClick(QObject* Sender, int Index);
  void FlyChartMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void mnuAboutClick();
  void mnuCloseClick();

 private:
  void CreateChart();
  void CreatePanelRight();
  void CreateMenu();
  void CreateDialogs();
  void CreateWorkbook();

  void SetDataLoaded(bool Value);
  void LoadLog();
  // Fills the six series with one point per record (x = index / 2, y = the shown value).
  void ShowRecords(const TFlyOSDArray& Records);
  void SaveSpreadsheet();
  void SaveKml();
  void SetHintText(const QString& Text);

  std::array<TLineSeries*, 6> FSeries{};
  std::array<std::unique_ptr<TLineSeries>, 6> FSeriesStore;
  std::unique_ptr<TCursorLine> FCursorLine;
  TChartNavigator* FNavigator = nullptr;
  std::unique_ptr<TMemoLog> FMemoLog;
  std::unique_ptr<TFileDialogRunner> FDialogs;

  bool FLoaded = false;
  int32_t FLastX = 0;
  int32_t FLastY = 0;
};

// The main window: loads a .r flight log, charts six of its quantities with a value cursor,
// lets each chart be switched on and off, and exports the report (ODS / Excel XML) and the
// flight path (KML). Every outcome that is not plain success becomes a line in MemoLog.
//
// The "Flight" menu adds ways to read the flight, all off until chosen and remembered between
// runs: a summary pane, a flight path pane beside the chart (its mark follows the chart's cursor,
// and the mouse over it moves the cursor), separate scales (each series in a pane of its own),
// and a map under the flight path from a tile server the user may choose. "Events" lists the
// flight's events in a pane of their own (choosing one puts the cursor on its record) and marks
// them on the chart's time axis and on the path.
#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QMargins>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/filedialogs.h"
#include "app/flighteventsview.h"
#include "app/flightviewsettings.h"
#include "base/messagelog.h"
#include "export/flight.h"
#include "export/flightformat.h"
#include "flightlog/flylog.h"

class QAction;
class QCheckBox;
class QCustomPlot;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSettings;
class QSplitter;
class TChartEventMarks;
class TChartLegend;
class TChartNavigator;
class TChartPanes;
class TCursorLine;
class TFlightPathView;
class TFlightSummaryView;
class TLineSeries;
class TLoadProgressView;
class TLogFileDrop;
class TFlightReport;
class TTABULON;
class TWindowLoad;
struct TPreparedFlight;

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
  // on the command line or dropped on the window. Returns once the log is shown (or the load
  // failed, or gave way to a newer one, or the window was closed); the window answers meanwhile.
  // A load asked for while another is under way replaces it.
  void OpenLogFile(const QString& FileName);
  // The same for a name in the file system's bytes (the command line's), which need not be UTF-8.
  void OpenNativeLogFile(const std::string& Name);
  // A load is under way.
  bool Loading() const;

  // The flight as last loaded: every pane and every export reads it.
  const TFlight& Flight() const { return FFlight; }
  // Its spreadsheet report, built into TABUL when a save first needs it.
  const TFlightReport& Report() const { return *FReport; }

  // Shows Lines (label, value) in the flight summary pane.
  void ShowFlightSummary(const std::vector<std::pair<std::string, std::string>>& Lines);

  // Components.
  QCustomPlot* FlyChart;
  TLineSeries* SerMSL_Altitude;
  TLineSeries* SerSpeed;
  TLineSeries* SerSysBatVol;
  TLineSeries* SerSysBatCur;
  TLineSeries* SerSysBatVideo;
  TLineSeries* SerTemperature;
  TCursorLine* SerLine;
  QSplitter* SplitterChart;  // the chart | the side panes
  QSplitter* SplitterSide;   // the flight path over the flight summary
  TFlightPathView* FlightPath;
  TFlightSummaryView* FlightSummary;
  TFlightEventsView* FlightEvents;
  QWidget* PanelRight;
  QWidget* PanelBTN;
  QPushButton* btnLoad;
  QPushButton* btnSave;
  QPushButton* btnSaveKml;
  QScrollArea* ScrollChartControls;  // the check group and the legend; scrolls when low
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
  TFileDialog SDGPX;
  TFileDialog SDCSV;
  TFileDialog SDHTML;
  std::unique_ptr<TTABULON> TABUL;
  QMenuBar* MainMenu;
  QMenu* mnuFile;
  QAction* mnuLoadR;
  QAction* mnuSaveXMLSS;
  QAction* mnuSaveKML;
  QAction* MenuItem2;
  QAction* mnuClose;
  QMenu* mnuFlight;
  QAction* mnuSummary;
  QAction* mnuPath;
  QAction* mnuEvents;  // the events pane and the events' marks
  QAction* mnuSeparateScales;
  QAction* mnuMap;  // the map under the flight path
  QAction* mnuMapSource;
  QAction* mnuFlightExports;  // the separator before the flight's export commands
  QAction* mnuExportGPX;
  QAction* mnuExportCSV;
  QAction* mnuExportHTML;
  QMenu* mnuHelp;
  QAction* mnuAbout;
  TLoadProgressView* LoadProgress;  // over the chart while a long load is under way

  // The series in chart order.
  const std::array<TLineSeries*, 6>& Series() const { return FSeries; }
  // Where the series are drawn: one chart or stacked panes.
  TChartPanes* ChartPanes() const { return FChartPanes; }
  // The loaded flight's events (null before the first load), and their marks on the chart.
  const TFlightEventList& FlightEventList() const { return FEvents; }
  TChartEventMarks* ChartEventMarks() const { return FEventMarks; }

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
  void FlightPathMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void mnuSummaryClick(bool Checked);
  void mnuPathClick(bool Checked);
  void mnuEventsClick(bool Checked);
  void FlightEventChosen(int64_t Record);
  void mnuSeparateScalesClick(bool Checked);
  void mnuMapClick(bool Checked);
  void mnuMapSourceClick();
  void mnuExportGPXClick();
  void mnuExportCSVClick();
  void mnuExportHTMLClick();
  void mnuAboutClick();
  void mnuCloseClick();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateChart();
  void CreateSidePanes();
  void CreatePanelRight();
  void CreateMenu();
  void CreateDialogs();
  void CreateWorkbook();
  void RestoreFlightView();

  // Opens the window where it was in the last run, brought onto the screens as they are now; in a
  // first run at its designed size (FitToScreen). Frame: the window manager's frame around it.
  void PlaceWindow(QMargins Frame);
  // Opens the window at its designed size, or smaller on a smaller screen, centred.
  void FitToScreen(QMargins Frame);

  void SetDataLoaded(bool Value);
  void LoadLog();

  // Shows the steps of a load (app/windowload.h) as they come.
  void ConnectLoad();
  // The load commands and drops wait while a log loads.
  void SetLoading(bool Value);
  // Swaps the prepared flight in: the charts, the path, the summary.
  void ShowLoadedFlight(TPreparedFlight& Prepared);
  void SaveSpreadsheet();
  void SaveKml();
  // Runs a save dialog in the folder it starts in (see TSaveFolder) and notes where the user saved.
  bool RunSaveDialog(TFileDialog& Dialog);
  // Writes the loaded flight to FileName as Format; a failure adds Prefix and its reason to the
  // message log.
  void WriteFlight(TFlightFormat Format, const QString& FileName, const char* Prefix);
  // Runs Dialog and writes the loaded flight as Format to the chosen file.
  void ExportFlight(TFileDialog& Dialog, TFlightFormat Format, const char* Prefix);
  void SetHintText(const QString& Text);

  void ShowSidePanes();
  // Draws the loaded flight in the path pane (when shown and not drawn yet) and marks the cursor's record.
  void UpdateFlightPath();
  void MarkCursorRecordOnPath();
  TFlightViewChoices FlightViewChoices() const;
  void SaveFlightViewChoices();

  // The flight's events: found once a load (ShowFlightEvents takes them), listed in their pane and
  // marked on the chart and the path while "Events" is on.
  void CreateEventViews();
  void ShowFlightEvents(TFlightEventList Events);
  void ShowEventMarks();
  // The cursor, the hint and the path's mark on Record, as the mouse over the chart puts them.
  void PutCursorOnRecord(size_t Record);
  // Pans a zoomed chart, keeping its zoom, so that Record is in view; true when it moved.
  bool BringRecordIntoView(size_t Record);

  // The map under the flight path: its commands, their restore and their settings.
  void CreateMapMenu();
  void RestoreMap();
  // Says once, for these settings, that tile requests tell the server where the flight was.
  void NoteMapPrivacy();
  void SaveMapChoices();

  std::array<TLineSeries*, 6> FSeries{};
  std::array<std::unique_ptr<TLineSeries>, 6> FSeriesStore;
  std::unique_ptr<TCursorLine> FCursorLine;
  TChartNavigator* FNavigator = nullptr;
  TChartPanes* FChartPanes = nullptr;
  std::unique_ptr<TMemoLog> FMemoLog;
  TLogFileDrop* FDrop = nullptr;
  TWindowLoad* FLoad = nullptr;
  std::unique_ptr<TFileDialogRunner> FDialogs;
  std::unique_ptr<QSettings> FSettings;
  std::map<QString, TSaveFolder> FSaveFolders;  // by dialog name
  TFlight FFlight;                        // named as the file system names its log
  TFlightEventList FEvents;               // FFlight's events
  TChartEventMarks* FEventMarks = nullptr;  // owned by the chart
  std::unique_ptr<TFlightReport> FReport;  // FFlight's report, in TABUL
  bool FPathDrawn = true;                 // the path pane shows FFlight's track
  bool FMapPrivacyNoted = false;          // the message log said once what the map tells the tile server
  bool FShown = false;  // shown once: fitted to the real frame, splits restored
  QMargins FEstimatedFrame;
  TWindowPlacement FPlacement;  // as read at the start, as saved at the close
  QByteArray FRestoredChartSplit;
  QByteArray FRestoredSideSplit;

  bool FLoaded = false;
  int32_t FLastX = 0;
  int32_t FLastY = 0;
};

// The flight events pane: the events of the loaded flight in record order, a row each with the
// elapsed time, the time of day and the sentence of the readable list (export/eventtext.h), the
// kind's colour beside the sentence. Choosing a row (a click, the arrow keys, Enter) reports its
// record; what that does to the chart is the window's business.
//
// A flickering field gives as many events as records: the rows are formatted when they are
// painted, all of one height, so that a hundred thousand events load and scroll like a dozen.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <vector>

#include "export/flightevents.h"

using TFlightEventList = std::shared_ptr<const std::vector<TFlightEvent>>;

class TFlightEventsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { ElapsedColumn, TimeColumn, EventColumn, ColumnCount };
  // The event's record, in every column.
  static constexpr int RecordRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  // Shows Events (null: no flight loaded).
  void SetEvents(TFlightEventList Events);
  const TFlightEventList& Events() const { return FEvents; }

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

 private:
  TFlightEventList FEvents;
};

class TFlightEventsView : public QTableView {
  Q_OBJECT

 public:
  explicit TFlightEventsView(QWidget* Parent = nullptr);

  // Shows Events (null: no flight loaded), none chosen, scrolled to the first.
  void SetEvents(TFlightEventList Events);
  const TFlightEventList& Events() const { return FModel->Events(); }
  TFlightEventsModel* EventsModel() const { return FModel; }

  // Chooses the event in Row as a click does.
  void ChooseRow(int Row);

  // Wide enough for a battery warning beside its times.
  QSize sizeHint() const override;
  // High enough for the header and a few rows: a side split remembered without this pane (or with
  // it hidden) must not leave it a sliver when it is switched on.
  QSize minimumSizeHint() const override;
  static constexpr int kMinimumRows = 4;

 signals:
  void EventChosen(int64_t Record);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void Choose(const QModelIndex& Index);
  // The widths of the time columns and the rows' height, for the font and the events.
  void FitColumns();
  // "No flight loaded", "No events" or the count of events: what the empty pane says and what
  // assistive technology reads as the pane's description.
  QString StateText() const;

  TFlightEventsModel* FModel;
  bool FPressedOnChosen = false;  // the last mouse press was on the selected row
};

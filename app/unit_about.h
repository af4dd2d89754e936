// The about box: program name and version, what it does, and links to the program's home
// page and to the maker of the OSD unit whose logs it reads.
#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;

// A label that works as a link: hand cursor, link colour, reached with Tab and activated by a
// click, Enter or Space.
class TLinkLabel : public QLabel {
  Q_OBJECT

 public:
  TLinkLabel(const QString& Caption, QWidget* Parent);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
};

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(QWidget* Owner);

  QLabel* lblVentorel;
  QLabel* Label2;
  QLabel* Label1;
  TLinkLabel* LabelApache;
  TLinkLabel* LabelHome;
  QLabel* Label3;
  QPushButton* BitBtn1;

  void LabelHomeClick();
  void LabelApacheClick();
};

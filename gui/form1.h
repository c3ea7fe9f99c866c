// The window Form1: paste text into Text1, press Command1 ("开始分词"), read the words and runs in
// Text2 and the item count and time figure in Label5. The window is a thin shell around the
// library: it loads the dictionary once, before it is first shown, and hands the text of Text1 to
// the classic segment command (classic/); everything it shows comes from there.
//
// Ownership: Form1 owns the dictionary and a segmenter for as long as it lives; Qt owns the child
// controls through the widget tree.
// Thread safety: GUI thread only, like every QWidget.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavrin {

class Segmenter;

class Form1 : public QWidget {
  Q_OBJECT

 public:
  // The client area in pixels (10410 x 7125 twips at 15 twips a pixel).
  static constexpr int kClientWidth = 694;
  static constexpr int kClientHeight = 475;
  // Inputs of at least this many UTF-16 code units (about 1 MB) run under a busy cursor.
  static constexpr qsizetype kBusyCursorLength = 512 * 1024;

  // Loads the dictionary from dicDir (Dictionary::defaultFolder() when empty) before returning. A
  // missing or damaged dictionary leaves an empty one in place; the reason shows in Label5 at once
  // and in a message box as soon as the window is first shown.
  explicit Form1(std::filesystem::path dicDir = {}, QWidget* parent = nullptr);
  ~Form1() override;

  bool dictionaryLoaded() const { return loadError_.isEmpty(); }
  // The loader's error ("" when it loaded) and its warnings, as shown to the user.
  const QString& loadError() const { return loadError_; }
  const std::vector<std::string>& loadWarnings() const { return loadWarnings_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();
  void formLoad(std::filesystem::path dicDir);
  void command1Click();
  void showLoadProblems();
  // Label5 in the error state: taller, holding "词典未加载：" and the reason.
  void showLoadError(const QString& dicDir);
  // Shows the load error in Label5, above `status` when there is one: the folder's path elided
  // and, if that is not enough, a smaller font, so that the reason stays whole.
  void showLoadErrorWith(const QString& status);
  // Shows a status in Label5, below the load error when there is one.
  void showStatus(const QString& status);

  std::unique_ptr<Segmenter> segmenter_;  // over the loaded dictionary, or an empty one
  QString loadError_;
  std::vector<std::string> loadWarnings_;
  bool loadProblemsShown_ = false;
  qsizetype errorPathLength_ = 0;  // the folder's path that loadError_ starts with: may be elided

  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
  QLabel* label4_ = nullptr;
  QLabel* label5_ = nullptr;
  QPlainTextEdit* text1_ = nullptr;
  QPlainTextEdit* text2_ = nullptr;
  QPushButton* command1_ = nullptr;
};

}  // namespace tavrin

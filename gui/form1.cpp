#include "gui/form1.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <exception>
#include <utility>

#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

const char* const kCaption = "Tavrin中文分词器-免费版V3.2";

// The form is laid out in twips, 15 to a pixel.
constexpr int px(int twips) {
  return twips / 15;
}
QRect twipsRect(int left, int top, int width, int height) {
  return QRect(px(left), px(top), px(width), px(height));
}

// Line1 is the shaft of an arrow from the input box down to the output box, Line2 and Line3 its
// head.
struct TwipsLine {
  int x1, y1, x2, y2;
};
constexpr TwipsLine kArrowLines[] = {
    {5280, 2520, 5280, 3240},
    {5040, 3000, 5280, 3240},
    {5520, 3000, 5280, 3240},
};
constexpr int kArrowPenWidth = 6;

// The paragraph under the output box. Its speed figures were measured on the development machine,
// one thread, on 2026-12-22: bench/frontend_bench's BM_SegmentCommand segments the 15 pages of
// bench/corpus/zh.txt (300,638 characters, 533 KB) in 17.6 ms, that is about 1.0e9 characters a
// minute and about 850 pages a second. The base list gives 347,615 words. The label reaches below
// the client area, so the text keeps to the three lines that show.
const char* const kLabel4Text =
    "Tavrin中文分词器主要用于网络蜘蛛（爬虫）所抓取网页的分词，支持繁体中文、简体中文和英文，"
    "是通用及垂直搜索引擎的核心组件。本机实测：TXT文本每分钟约10亿字，网页每秒约850个。"
    "基础词库34.8万词，扩展词库dic.txt可手工加词。可作为库libtavrin或经命令行tavrin调用。";

// Label3 asks for 宋体 10.5 pt, normal weight, like the rest of a GB2312 desktop. Where 宋体 is not
// installed the next families in the list stand in, so the label never falls back to a font
// without Chinese glyphs.
QFont label3Font() {
  QFont font;
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
  font.setPointSizeF(10.5);
  font.setWeight(QFont::Normal);
  return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(geometry);
  return label;
}

QPlainTextEdit* makeTextBox(QWidget* parent, const char* name, const QRect& geometry) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(geometry);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control, as in any form, instead of typing a tab character.
  box->setTabChangesFocus(true);
  return box;
}

// The input box gives LF line breaks; the command expects those of a text box, CR LF.
std::u16string toCommandText(QString text) {
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text.toStdU16String();
}

// The output text breaks lines with CR LF; the box shows a line break for each.
QString toBoxText(const std::string& text) {
  return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Shows a wait cursor while long work holds the event loop, and restores it however the work ends.
class BusyCursor {
 public:
  explicit BusyCursor(bool active) : active_(active) {
    if (!active_) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the cursor change reach the screen before the event loop stops; clicks stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  ~BusyCursor() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool active_;
};

// At most this many loader warnings are listed in the message box; the rest are counted.
constexpr std::size_t kWarningsListed = 20;

}  // namespace

Form1::Form1(std::filesystem::path dicDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QString::fromUtf8(kCaption));
  setWindowIcon(QIcon(QStringLiteral(":/tavrin/tavrin.png")));
  setFixedSize(kClientWidth, kClientHeight);
  // The layout is in fixed pixels, made for a 9 point font; keep the toolkit's family but not a
  // larger desktop size that would push text out of the labels.
  QFont formFont = font();
  formFont.setPointSize(9);
  setFont(formFont);
  createControls();
  formLoad(std::move(dicDir));
}

Form1::~Form1() = default;

void Form1::createControls() {
  label1_ = makeLabel(this, "Label1", QStringLiteral("正文内容（中文或英文）："),
                      twipsRect(360, 240, 3015, 255));
  text1_ = makeTextBox(this, "Text1", twipsRect(720, 480, 9135, 2055));
  label3_ = makeLabel(this, "Label3", QStringLiteral("分词"), twipsRect(5520, 2760, 615, 255));
  label3_->setFont(label3Font());
  label2_ =
      makeLabel(this, "Label2", QStringLiteral("分词结果："), twipsRect(360, 3000, 1215, 495));
  label5_ = makeLabel(this, "Label5", QString(), twipsRect(1320, 3000, 3495, 255));
  text2_ = makeTextBox(this, "Text2", twipsRect(600, 3240, 9135, 2535));
  label4_ =
      makeLabel(this, "Label4", QString::fromUtf8(kLabel4Text), twipsRect(240, 6120, 7935, 1335));
  label4_->setWordWrap(true);
  command1_ = new QPushButton(QStringLiteral("开始分词"), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(twipsRect(8400, 6120, 1335, 615));
  connect(command1_, &QPushButton::clicked, this, &Form1::command1Click);

  setTabOrder(text2_, text1_);
  setTabOrder(text1_, command1_);
  text2_->setFocus();
}

void Form1::formLoad(std::filesystem::path dicDir) {
  try {
    if (dicDir.empty()) dicDir = Dictionary::defaultFolder();
    const Dictionary dictionary = Dictionary::load(dicDir);
    loadWarnings_ = dictionary.warnings();
    segmenter_ = std::make_unique<Segmenter>(dictionary);
  } catch (const std::exception& e) {
    // Segmenting goes on with an empty dictionary, which still yields the runs.
    segmenter_ = std::make_unique<Segmenter>(Dictionary::empty());
    loadError_ = QString::fromUtf8(e.what());
    if (loadError_.isEmpty()) loadError_ = QStringLiteral("未知错误");
    label5_->setText(QStringLiteral("词典未加载：") + loadError_);
  }
  if (!dictionaryLoaded()) label5_->setToolTip(QStringLiteral("词典未加载：") + loadError_);
}

void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loadProblemsShown_) return;
  loadProblemsShown_ = true;
  // Queued, so that the window is on screen behind the message box.
  QTimer::singleShot(0, this, &Form1::showLoadProblems);
}

void Form1::showLoadProblems() {
  QString text;
  if (!dictionaryLoaded()) {
    text = QStringLiteral("词典未加载，分词结果只有句子，没有词语。\n\n") + loadError_;
  } else if (!loadWarnings_.empty()) {
    text = QStringLiteral("词典已加载，但扩展词库中有 %1 处问题：\n").arg(loadWarnings_.size());
    for (std::size_t i = 0; i < loadWarnings_.size() && i < kWarningsListed; ++i) {
      text += QLatin1Char('\n') + QString::fromStdString(loadWarnings_[i]);
    }
    if (loadWarnings_.size() > kWarningsListed) {
      text += QStringLiteral("\n……另有 %1 处未列出。").arg(loadWarnings_.size() - kWarningsListed);
    }
  } else {
    return;
  }
  auto* box = new QMessageBox(dictionaryLoaded() ? QMessageBox::Warning : QMessageBox::Critical,
                              windowTitle(), text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void Form1::command1Click() {
  const QString input = text1_->toPlainText();
  ClassicOutput result;
  try {
    BusyCursor busy(input.size() >= kBusyCursorLength);
    result = segmenter_->segmentCommand(toCommandText(input));
  } catch (const std::exception& e) {
    // Only running out of memory can get here; say so instead of ending the program.
    label5_->setText(QStringLiteral("分词失败：") + QString::fromUtf8(e.what()));
    return;
  }
  text2_->setPlainText(toBoxText(result.outputText));
  label5_->setText(QString::fromStdString(result.statusText));
}

void Form1::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::WindowText), kArrowPenWidth);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  for (const TwipsLine& line : kArrowLines) {
    painter.drawLine(px(line.x1), px(line.y1), px(line.x2), px(line.y2));
  }
}

}  // namespace tavrin

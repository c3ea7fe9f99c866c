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
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <utility>

#include "classic/classic_output.h"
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

// Label5 is one line below Text1, whose bottom edge is at y = 168. When the dictionary is not
// loaded it grows upward into the free strip between them, bottom edge kept, to hold the reason.
constexpr int kText1Bottom = 168;
const QString kNotLoaded = QStringLiteral("词典未加载：");

// Breaks `text` into lines of at most `width` pixels, at word boundaries where it can, anywhere
// where it must (a long path has no spaces). Trailing spaces are dropped.
QStringList wrapLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    QString part = text.mid(line.textStart(), line.textLength());
    while (part.endsWith(QLatin1Char(' '))) part.chop(1);
    lines << part;
  }
  layout.endLayout();
  return lines;
}

// The load error as fitted to Label5: its text, and whether all of the message is in it.
struct FittedError {
  QString text;
  bool whole = true;
};

// kNotLoaded + path + rest, then `status` on a line of its own when there is one, in a box of
// `size` pixels. The message is broken into lines and its path elided in the middle, only as far
// as needed, so that the reason after it stays whole; a message too long even then is cut at the
// end of its last line, and `whole` is false. Lines with Chinese are taller than Latin ones, so
// what fits is measured as the label will draw it.
FittedError fitLoadError(const QString& path, const QString& rest, const QString& status,
                         const QFont& font, QSize size) {
  const QFontMetrics metrics(font);
  const auto join = [&](const QStringList& lines) {
    QString text = lines.join(QLatin1Char('\n'));
    if (!status.isEmpty()) text += QLatin1Char('\n') + status;
    return text;
  };
  const auto fits = [&](const QStringList& lines) {
    const QRect box(0, 0, size.width(), 4 * size.height());
    return metrics.boundingRect(box, Qt::AlignLeft | Qt::AlignTop, join(lines)).height() <=
           size.height();
  };
  const int fullWidth = metrics.horizontalAdvance(path);
  const auto layoutWith = [&](int pathWidth) {
    const QString shown =
        pathWidth >= fullWidth ? path : metrics.elidedText(path, Qt::ElideMiddle, pathWidth);
    return wrapLines(kNotLoaded + shown + rest, font, size.width());
  };
  QStringList lines = layoutWith(fullWidth);
  if (!fits(lines) && !path.isEmpty()) {
    // The widest elided path that fits: a narrower one never takes more room.
    int narrow = metrics.horizontalAdvance(QChar(0x2026)), tooWide = fullWidth;
    while (tooWide - narrow > 1) {
      const int mid = (narrow + tooWide) / 2;
      (fits(layoutWith(mid)) ? narrow : tooWide) = mid;
    }
    lines = layoutWith(narrow);
  }
  FittedError fitted;
  for (qsizetype kept = lines.size() - 1; kept > 0 && !fits(lines); --kept) {
    const QString tail = lines.mid(kept - 1).join(QLatin1Char(' '));
    lines = lines.mid(0, kept - 1);
    lines << metrics.elidedText(tail, Qt::ElideRight, size.width());
    fitted.whole = false;
  }
  fitted.text = join(lines);
  return fitted;
}

// Label5 holds the load error in the form's font when it fits, else in a smaller one, down to
// this size: below the status line there is room for one line of the message only, and the
// reason (a file and what is wrong with it) is what the user needs to read.
constexpr qreal kSmallestErrorPointSize = 7;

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
  // File paths may hold anything, '<' included; the label never reads them as markup.
  label5_->setTextFormat(Qt::PlainText);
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
    showLoadError(QString::fromStdString(dicDir.string()));
  }
}

void Form1::showLoadError(const QString& dicDir) {
  // The loader's messages start with the path of the folder or of the file at fault in it. Only
  // the folder's part may be elided: the file's name is part of the reason.
  errorPathLength_ = loadError_.startsWith(dicDir) ? dicDir.size() : 0;
  QRect rect = label5_->geometry();
  rect.setTop(kText1Bottom + 1);
  label5_->setGeometry(rect);
  // A shorter text sits on the status line's own place.
  label5_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  showLoadErrorWith(QString());
  label5_->setToolTip(kNotLoaded + loadError_);
}

void Form1::showLoadErrorWith(const QString& status) {
  // The form's font first, then smaller ones until the whole message fits; if none does, the
  // smallest, with the end of the message (advice after the reason) cut.
  QFont labelFont = font();
  FittedError fitted;
  const qreal largest = std::max(labelFont.pointSizeF(), kSmallestErrorPointSize);
  for (qreal size = largest; size >= kSmallestErrorPointSize; size -= 0.5) {
    labelFont.setPointSizeF(size);
    fitted = fitLoadError(loadError_.left(errorPathLength_), loadError_.mid(errorPathLength_),
                          status, labelFont, label5_->contentsRect().size());
    if (fitted.whole) break;
  }
  label5_->setFont(labelFont);
  label5_->setText(fitted.text);
}

void Form1::showStatus(const QString& status) {
  // Without a dictionary the status takes the bottom line, and the lines above keep saying why
  // there are no words.
  if (dictionaryLoaded()) {
    label5_->setText(status);
  } else {
    showLoadErrorWith(status);
  }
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
  classic::ClassicOutput result;
  try {
    BusyCursor busy(input.size() >= kBusyCursorLength);
    // The input box's LF line breaks separate runs as a text box's CR LF would.
    result = classic::segmentCommand(
        *segmenter_,
        std::u16string_view(reinterpret_cast<const char16_t*>(input.utf16()), input.size()));
  } catch (const std::exception& e) {
    // Only running out of memory can get here; say so instead of ending the program.
    showStatus(QStringLiteral("分词失败：") + QString::fromUtf8(e.what()));
    return;
  }
  text2_->setPlainText(toBoxText(result.outputText));
  showStatus(QString::fromStdString(result.statusText));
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

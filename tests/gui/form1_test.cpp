// The window as a user meets it, offscreen: its frame, every control where the form puts it, the
// keyboard order, a segment command typed and clicked through, and what a broken dictionary shows.

#include "gui/form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "dictionary/files.h"
#include "dictionary/table.h"

using tavrin::Form1;

namespace {

// A dictionary folder with the base words 今天 and 天气 and the list word 很好 (in GBK).
std::unique_ptr<QTemporaryDir> makeDicFolder() {
  auto dir = std::make_unique<QTemporaryDir>();
  tavrin::DictionaryTable table;
  table.hm(u"今天", tavrin::wordTag);
  table.hm(u"天气", tavrin::wordTag);
  const std::filesystem::path path = dir->path().toStdString();
  tavrin::writeDictionaryImages(table, path);
  QFile list(dir->filePath(QStringLiteral("dic.txt")));
  if (!list.open(QIODevice::WriteOnly)) qFatal("cannot write dic.txt");
  list.write("\xba\xdc\xba\xc3\r\n");
  return dir;
}

// Types text the way a user does: Latin letters and digits key by key, Return for a line break,
// Chinese as the input method commits it.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c == QLatin1Char('\n')) {
      QTest::keyClick(widget, Qt::Key_Return);
    } else if (c.unicode() < 0x80) {
      QTest::keyClicks(widget, QString(c));
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QApplication::sendEvent(widget, &commit);
    }
  }
}

template <typename T>
T* control(Form1& form, const char* name) {
  T* widget = form.findChild<T*>(QString::fromLatin1(name));
  if (widget == nullptr) qFatal("no control %s", name);
  return widget;
}

QString textOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) return box->toPlainText();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  return QString();
}

// Whether the label's lines each fit its width and its height holds them all, and the parts show
// in order in the text (line breaks read as spaces).
bool showsInLines(QLabel* label, std::initializer_list<QString> parts) {
  const QStringList lines = label->text().split(QLatin1Char('\n'));
  const QRect drawn = label->fontMetrics().boundingRect(
      QRect(QPoint(0, 0), label->size() * 4), Qt::AlignLeft | Qt::AlignTop, label->text());
  bool ok = drawn.height() <= label->height();
  for (const QString& line : lines) {
    ok = ok && label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width();
  }
  const QString text = lines.join(QLatin1Char(' '));
  qsizetype at = 0;
  for (const QString& part : parts) {
    const qsizetype found = text.indexOf(part, at);
    ok = ok && found >= 0;
    at = found + part.size();
  }
  if (!ok) qWarning("Label5 shows:\n%s", qPrintable(label->text()));
  return ok;
}

const QRegularExpression kStatusPattern(
    QStringLiteral("^获得词语\\+句子(\\d+)个，耗时:\\d+(\\.\\d)?毫秒$"));

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { dic_ = makeDicFolder(); }

  void frameIsFixedWithCaptionAndIcon() {
    Form1 form(dicPath());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tavrin中文分词器-免费版V3.2"));
    QCOMPARE(form.size(), QSize(694, 475));
    QCOMPARE(form.minimumSize(), QSize(694, 475));
    QCOMPARE(form.maximumSize(), QSize(694, 475));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form.windowIcon().isNull());
    QVERIFY(form.dictionaryLoaded());
  }

  void controlsSitWhereTheFormPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Pixels are the form's twips divided by 15.
    QTest::newRow("Label1") << "Label1" << QRect(24, 16, 201, 17)
                            << QStringLiteral("正文内容（中文或英文）：");
    QTest::newRow("Text1") << "Text1" << QRect(48, 32, 609, 137) << QString();
    QTest::newRow("Label3") << "Label3" << QRect(368, 184, 41, 17) << QStringLiteral("分词");
    QTest::newRow("Label2") << "Label2" << QRect(24, 200, 81, 33) << QStringLiteral("分词结果：");
    QTest::newRow("Label5") << "Label5" << QRect(88, 200, 233, 17) << QString();
    QTest::newRow("Text2") << "Text2" << QRect(40, 216, 609, 169) << QString();
    QTest::newRow("Command1") << "Command1" << QRect(560, 408, 89, 41)
                              << QStringLiteral("开始分词");
  }
  void controlsSitWhereTheFormPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Form1 form(dicPath());
    QWidget* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(textOf(widget), text);
    QVERIFY(widget->isEnabled());
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
      QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
      QVERIFY(!box->isReadOnly());
    }
  }

  // The paragraph names the product first and then says its points in the order of the form.
  void label4DescribesTheProduct() {
    Form1 form(dicPath());
    auto* label4 = control<QLabel>(form, "Label4");
    QCOMPARE(label4->geometry(), QRect(16, 408, 529, 89));
    QVERIFY(label4->wordWrap());
    const QString text = label4->text();
    QVERIFY2(text.startsWith(QStringLiteral("Tavrin中文分词器")), qPrintable(text));
    const QString inOrder[] = {
        QStringLiteral("网络蜘蛛"), QStringLiteral("繁体中文"),     QStringLiteral("简体中文"),
        QStringLiteral("英文"),     QStringLiteral("垂直搜索引擎"), QStringLiteral("本机"),
        QStringLiteral("每分钟"),   QStringLiteral("每秒"),         QStringLiteral("基础词库"),
        QStringLiteral("dic.txt"),  QStringLiteral("libtavrin"),    QStringLiteral("tavrin调用"),
    };
    qsizetype at = 0;
    for (const QString& part : inOrder) {
      const qsizetype found = text.indexOf(part, at);
      QVERIFY2(found >= 0, qPrintable(part + QStringLiteral(" missing or out of order")));
      at = found + part.size();
    }
    // The label reaches below the client area; the whole paragraph fits the part that shows.
    QVERIFY(label4->heightForWidth(label4->width()) <= Form1::kClientHeight - label4->y());
  }

  void label3UsesSongTiOrAChineseFont() {
    Form1 form(dicPath());
    const QFont font = control<QLabel>(form, "Label3")->font();
    QCOMPARE(font.families().value(0), QStringLiteral("宋体"));
    QCOMPARE(font.pointSizeF(), 10.5);
    QCOMPARE(font.weight(), QFont::Normal);
    const QString used = QFontInfo(font).family();
    QVERIFY2(QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(used),
             qPrintable(used));
  }

  void focusStartsInText2AndTabGoesText1ThenCommand1() {
    Form1 form(dicPath());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* text1 = control<QPlainTextEdit>(form, "Text1");
    auto* text2 = control<QPlainTextEdit>(form, "Text2");
    auto* command1 = control<QPushButton>(form, "Command1");
    QCOMPARE(QApplication::focusWidget(), text2);
    QWidget* const expected[] = {text1, command1, text2};
    for (QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    // Tab moved the focus and typed nothing.
    QCOMPARE(text1->toPlainText(), QString());
    QCOMPARE(text2->toPlainText(), QString());
  }

  void arrowIsDrawnBetweenTheBoxes() {
    Form1 form(dicPath());
    const QImage image = form.grab().toImage();
    const QColor background = form.palette().color(QPalette::Window);
    // On Line1's shaft, on the middle of Line2 and Line3, and at the tip; then beside the arrow.
    for (const QPoint p :
         {QPoint(352, 180), QPoint(344, 208), QPoint(360, 208), QPoint(352, 214)}) {
      QVERIFY2(image.pixelColor(p).lightness() < background.lightness() - 80,
               qPrintable(QStringLiteral("no line at %1,%2").arg(p.x()).arg(p.y())));
    }
    for (const QPoint p : {QPoint(340, 190), QPoint(364, 190), QPoint(330, 212)}) {
      QCOMPARE(image.pixelColor(p), background);
    }
  }

  void segmentCommandRoundTrip_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("items");
    QTest::newRow("words then runs, line break typed")
        << QStringLiteral("今天天氣很好ABC123\nHello")
        << QStringLiteral("-今天-天气-很好\n今天天气很好\nabc123\nhello") << 6;
    QTest::newRow("no run long enough for words")
        << QStringLiteral("ab 12 你好") << QStringLiteral("\nab\n12\n你好") << 3;
    QTest::newRow("no run at all") << QStringLiteral(" ,.!") << QString() << 0;
    QTest::newRow("empty") << QString() << QString() << 0;
  }
  void segmentCommandRoundTrip() {
    QFETCH(QString, typed);
    QFETCH(QString, output);
    QFETCH(int, items);
    Form1 form(dicPath());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* text1 = control<QPlainTextEdit>(form, "Text1");
    auto* text2 = control<QPlainTextEdit>(form, "Text2");
    auto* label5 = control<QLabel>(form, "Label5");
    auto* command1 = control<QPushButton>(form, "Command1");
    text1->setFocus();
    typeText(text1, typed);
    QCOMPARE(text1->toPlainText(), typed);
    text2->setPlainText(QStringLiteral("replaced by the command"));

    // A second press on the same input shows the same again.
    for (int press = 0; press < 2; ++press) {
      QTest::mouseClick(command1, Qt::LeftButton);
      QCOMPARE(text2->toPlainText(), output);
      const QRegularExpressionMatch status = kStatusPattern.match(label5->text());
      QVERIFY2(status.hasMatch(), qPrintable(label5->text()));
      QCOMPARE(status.captured(1).toInt(), items);
      QCOMPARE(text1->toPlainText(), typed);
    }
  }

  // A timer started before the click fires while the busy cursor lets events through before a long
  // command, and only after the command for a short one.
  void longInputRunsUnderABusyCursor_data() {
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("busy");
    QTest::newRow("short") << qsizetype{1000} << false;
    QTest::newRow("about 1 MB") << Form1::kBusyCursorLength << true;
  }
  void longInputRunsUnderABusyCursor() {
    QFETCH(qsizetype, length);
    QFETCH(bool, busy);
    Form1 form(dicPath());
    QString text;
    while (text.size() < length) text += QStringLiteral("今天天气很好abc123 ");
    text.truncate(length);
    control<QPlainTextEdit>(form, "Text1")->setPlainText(text);
    bool sawWaitCursor = false;
    QTimer::singleShot(0, &form, [&] {
      const QCursor* cursor = QGuiApplication::overrideCursor();
      sawWaitCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    });
    control<QPushButton>(form, "Command1")->click();
    QCoreApplication::processEvents();
    QCOMPARE(sawWaitCursor, busy);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(kStatusPattern.match(control<QLabel>(form, "Label5")->text()).hasMatch());
  }

  // No dictionary: the window still opens, says why in one message box and in the status line,
  // and a command still shows the runs.
  void brokenDictionaryIsReportedAndRunsStillShow_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("file");
    QTest::newRow("missing folder") << "missing folder"
                                    << "nowhere";
    QTest::newRow("short key.dat") << "short key.dat"
                                   << "key.dat";
    QTest::newRow("missing m.dat") << "missing m.dat"
                                   << "m.dat";
  }
  void brokenDictionaryIsReportedAndRunsStillShow() {
    QFETCH(QString, damage);
    QFETCH(QString, file);
    QTemporaryDir dir;
    // A path far wider than the status line.
    QString dicDir = dir.filePath(QStringLiteral("a-folder-with-a-long-name/and-another-one/dic"));
    if (damage == QLatin1String("missing folder")) {
      dicDir += QStringLiteral("/nowhere");
    } else {
      QVERIFY(QDir().mkpath(dicDir));
      const QStringList parts = {QStringLiteral("m.dat"), QStringLiteral("key.dat"),
                                 QStringLiteral("dic.txt")};
      for (const QString& part : parts) {
        QFile::copy(dic_->filePath(part), dicDir + QLatin1Char('/') + part);
      }
      QFile damaged(dicDir + QLatin1Char('/') + file);
      if (damage.startsWith(QLatin1String("missing"))) {
        QVERIFY(damaged.remove());
      } else {
        QVERIFY(damaged.resize(1000));
      }
    }

    Form1 form(dicDir.toStdString());
    QVERIFY(!form.dictionaryLoaded());
    QVERIFY2(form.loadError().contains(file), qPrintable(form.loadError()));
    auto* label5 = control<QLabel>(form, "Label5");
    QCOMPARE(label5->toolTip(), QStringLiteral("词典未加载：") + form.loadError());
    // The label grows upward between Text1 and Text2, clear of the arrow.
    const QRect rect = label5->geometry();
    QCOMPARE(rect.left(), 88);
    QCOMPARE(rect.width(), 233);
    QCOMPARE(rect.bottom(), 216);
    QCOMPARE(rect.top(), 169);
    // The reason stays whole, file name and all: only the folder's path is shortened, in its
    // middle. The advice after a damaged file's reason may be cut; the tooltip holds it.
    const QString reason =
        form.loadError().mid(dicDir.size()).section(QStringLiteral("; rebuild"), 0, 0);
    QVERIFY(showsInLines(label5, {QStringLiteral("词典未加载："), QStringLiteral("…"), reason}));
    const QFont formFont = label5->font();

    form.show();
    QTRY_COMPARE(form.findChildren<QMessageBox*>().size(), 1);
    QMessageBox* box = form.findChildren<QMessageBox*>().front();
    QVERIFY2(box->text().contains(form.loadError()), qPrintable(box->text()));
    box->accept();
    QTRY_COMPARE(form.findChildren<QMessageBox*>().size(), 0);

    control<QPlainTextEdit>(form, "Text1")->setPlainText(QStringLiteral("今天天气很好 abc"));
    control<QPushButton>(form, "Command1")->click();
    QCOMPARE(control<QPlainTextEdit>(form, "Text2")->toPlainText(),
             QStringLiteral("\n今天天气很好\nabc"));
    // The status takes the bottom line; the lines above still say that there is no dictionary,
    // and why, the reason whole: in a smaller font where the form's leaves too little room.
    for (int press = 0; press < 2; ++press) {
      control<QPushButton>(form, "Command1")->click();
      const QStringList lines = label5->text().split(QLatin1Char('\n'));
      QVERIFY(showsInLines(label5, {QStringLiteral("词典未加载："), reason}));
      QVERIFY(label5->font().pointSizeF() <= formFont.pointSizeF());
      const QRegularExpressionMatch status = kStatusPattern.match(lines.back());
      QVERIFY2(status.hasMatch(), qPrintable(label5->text()));
      QCOMPARE(status.captured(1).toInt(), 2);
    }
  }

  // Loader warnings (here: no dic.txt) open one message box that lists them; the words of the
  // base dictionary are loaded all the same.
  void loaderWarningsAreListedOnce() {
    QTemporaryDir dir;
    for (const QString& part : {QStringLiteral("m.dat"), QStringLiteral("key.dat")}) {
      QVERIFY(QFile::copy(dic_->filePath(part), dir.filePath(part)));
    }
    Form1 form(dir.path().toStdString());
    QVERIFY(form.dictionaryLoaded());
    QVERIFY(!form.loadWarnings().empty());
    QCOMPARE(control<QLabel>(form, "Label5")->text(), QString());
    form.show();
    QTRY_COMPARE(form.findChildren<QMessageBox*>().size(), 1);
    const QString text = form.findChildren<QMessageBox*>().front()->text();
    for (const std::string& warning : form.loadWarnings()) {
      QVERIFY2(text.contains(QString::fromStdString(warning)), qPrintable(text));
    }
  }

  // The window looks for load problems in a call it queues when first shown; a call queued after
  // it runs after it, so once that one has run there is a box or there never will be.
  void aSoundDictionaryOpensNoMessageBox() {
    Form1 form(dicPath());
    form.show();
    bool queuedAfterShowRan = false;
    QTimer::singleShot(0, &form, [&] { queuedAfterShowRan = true; });
    QTRY_VERIFY(queuedAfterShowRan);
    QCOMPARE(form.findChildren<QMessageBox*>().size(), 0);
    QVERIFY(form.loadWarnings().empty());
  }

 private:
  std::filesystem::path dicPath() const { return dic_->path().toStdString(); }

  std::unique_ptr<QTemporaryDir> dic_;
};

int main(int argc, char** argv) {
  // Runs without a display unless the caller chose a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Form1Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "form1_test.moc"

// tavrin-gui: opens the window. With --screenshot it instead renders the window to a PNG file,
// after segmenting the text of --input if one is given, and exits; scripts/render-window uses this.
// --help and --version are answered without a display.

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "gui/form1.h"

namespace {

// Fills Text1 from a UTF-8 file, presses Command1 and saves the window's picture. Returns the exit
// status: 0 when the picture was written.
int renderWindow(tavrin::Form1& form, const QString& inputPath, const QString& pngPath) {
  if (!form.dictionaryLoaded()) {
    std::fprintf(stderr, "tavrin-gui: the dictionary is not loaded: %s\n",
                 qPrintable(form.loadError()));
  }
  if (!inputPath.isEmpty()) {
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "tavrin-gui: cannot read %s: %s\n", qPrintable(inputPath),
                   qPrintable(input.errorString()));
      return 1;
    }
    form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))
        ->setPlainText(QString::fromUtf8(input.readAll()));
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  }
  if (!form.grab().save(pngPath, "PNG")) {
    std::fprintf(stderr, "tavrin-gui: cannot write %s\n", qPrintable(pngPath));
    return 1;
  }
  return 0;
}

// The options of the command line, the same for the window and for --help.
struct Options {
  QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                QStringLiteral("Render the window to a PNG file and exit."),
                                QStringLiteral("file")};
  QCommandLineOption input{QStringLiteral("input"),
                           QStringLiteral("With --screenshot: segment this UTF-8 text file first."),
                           QStringLiteral("file")};
  QCommandLineOption dic{QStringLiteral("dic"),
                         QStringLiteral("Load the dictionary from this folder instead."),
                         QStringLiteral("folder")};

  void addTo(QCommandLineParser& parser) const {
    parser.setApplicationDescription(QStringLiteral("The tavrin word segmenter's window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(screenshot);
    parser.addOption(input);
    parser.addOption(dic);
  }
};

void nameTheApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("tavrin-gui"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
}

// Whether the command line asks only for the help or the version, which need no window.
bool asksForHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v" ||
        arg == "--version") {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options;
  if (asksForHelpOrVersion(argc, argv)) {
    // Answered without a display: a QApplication would abort where none is reachable.
    QCoreApplication core(argc, argv);
    nameTheApplication();
    QCommandLineParser parser;
    options.addTo(parser);
    parser.process(core);  // prints the help or the version and exits
  }
  QApplication app(argc, argv);
  nameTheApplication();
  QCommandLineParser parser;
  options.addTo(parser);
  parser.process(app);
  const QCommandLineOption& screenshot = options.screenshot;
  const QCommandLineOption& input = options.input;
  const QCommandLineOption& dic = options.dic;

  tavrin::Form1 form(parser.value(dic).toStdString());
  form.show();
  if (!parser.isSet(screenshot)) return app.exec();

  int status = 0;
  QTimer::singleShot(0, &form, [&] {
    status = renderWindow(form, parser.value(input), parser.value(screenshot));
    app.quit();
  });
  app.exec();
  return status;
}

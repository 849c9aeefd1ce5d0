// Turns the user manual, written in Markdown, into the PDF that kiv's Help menu opens: A4, the
// program's fonts, page numbers at the foot. Run by the build; needs no display.
#include <QFile>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kiv-manualpdf MANUAL.md VERSION OUT.pdf\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kiv-manualpdf: cannot read %s\n", argv[1]);
        return 3;
    }
    QTextDocument manual;
    manual.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    manual.setDefaultStyleSheet(QStringLiteral("code, pre { font-family: 'Liberation Mono'; }"));
    manual.setMarkdown(QString::fromUtf8(source.readAll()));

    const QString target = QString::fromLocal8Bit(argv[3]);
    const QString partial = target + QStringLiteral(".part");
    {
        QPdfWriter writer(partial);
        writer.setTitle(
            QStringLiteral("kiv %1 — user manual").arg(QString::fromLocal8Bit(argv[2])));
        writer.setCreator(QStringLiteral("kiv"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        manual.print(&writer);
    }
    // Replaced only when complete, so an interrupted build leaves no half manual behind.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "kiv-manualpdf: cannot write %s\n", argv[3]);
        return 4;
    }
    return 0;
}

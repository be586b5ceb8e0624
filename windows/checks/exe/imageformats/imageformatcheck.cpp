// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT
// Reads each image file it is given with the image-format plugins linked into
// it and prints what it found, one line per file:
//     <file>: <format> <width>x<height>
// or the reader's error. The first line lists the formats Qt can read.

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QStringList formats;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        formats << QString::fromLatin1(format);
    out << "formats: " << formats.join(QLatin1Char(' ')) << '\n';

    int failures = 0;
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString &file : files) {
        QImageReader reader(file);
        // The plugin that reads a file is chosen by its contents, not its name.
        reader.setDecideFormatFromContent(true);
        const QString format = QString::fromLatin1(reader.format());
        const QImage image = reader.read();
        out << file << ": ";
        if (image.isNull()) {
            out << "error: " << reader.errorString() << '\n';
            ++failures;
        } else {
            out << format << ' ' << image.width() << 'x' << image.height() << '\n';
        }
    }
    return failures == 0 ? 0 : 1;
}

#include "MediaClass.h"

#include "WarningsFail.h"

#include <QtTest>

class tst_MediaClass : public WarningsFail
{
    Q_OBJECT

private slots:
    void theSuffixTellsImagesFromVideos_data();
    void theSuffixTellsImagesFromVideos();
    void textIsAnAddressOrALocalFile_data();
    void textIsAnAddressOrALocalFile();
    void relativeFilesStartAtTheGivenFolder_data();
    void relativeFilesStartAtTheGivenFolder();
    void typedTextIsTakenAsItIsMeant_data();
    void typedTextIsTakenAsItIsMeant();
};

void tst_MediaClass::theSuffixTellsImagesFromVideos_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("video");

    const auto suffixes = [](const char *list, bool image) {
        const QStringList all = QString::fromLatin1(list).split(QLatin1Char(' '));
        for (const QString &suffix : all) {
            for (const QString &name : {suffix, suffix.toUpper()})
                QTest::addRow("%s", qPrintable(name))
                    << QString("file:///v/a." + name) << image << !image;
        }
    };
    suffixes("3gp aif asf avi divx dvx flv h264 m3u8 m4v mkv mov movie mp4 mp4v mpe mpeg mpg ogg "
             "swf ts vivo wmv",
             false);
    // Formats that every installation of the libraries reads.
    suffixes("bmp gif jpeg jpg pbm pgm png ppm xbm xpm", true);

    const auto row = [](const char *name, const char *url, bool image, bool video) {
        QTest::newRow(name) << QString::fromUtf8(url) << image << video;
    };
    row("mixed case", "file:///v/a.Mp4", false, true);
    row("nothing", "", false, false);
    row("no suffix", "file:///v/mp4", false, false);
    row("only a suffix", "file:///v/.mp4", false, true);
    row("a folder with a suffix", "file:///v.mp4/a", false, false);
    row("the last suffix counts", "file:///v/a.mp4.png", true, false);
    row("a longer suffix", "file:///v/a.mp4x", false, false);
    row("a suffix that is not ASCII", "file:///v/a.mp４", false, false);
    row("a film by its contents only", "file:///v/a.webm", false, false);
    row("a document", "file:///v/a.pdf", false, false);
    row("blanks and signs", "file:///v/a%20b%23c%3Fd.mp4", false, true);
    row("not ASCII", "file:///v/Größe 写.JPG", true, false);
    row("an address", "http://host/v/a.mp4", false, true);
    row("an address of an image", "https://host/a.jpg", true, false);
    row("a query hides the suffix", "http://host/a.mp4?quality=high", false, false);
    row("a suffix in the query counts", "http://host/play?file=a.mp4", false, true);
    row("a stream", "udp://@239.0.0.1:1234", false, false);
}

void tst_MediaClass::theSuffixTellsImagesFromVideos()
{
    QFETCH(QString, url);
    QFETCH(bool, image);
    QFETCH(bool, video);
    QCOMPARE(MediaClass::isImageFile(QUrl(url)), image);
    QCOMPARE(MediaClass::isVideoFile(QUrl(url)), video);
}

void tst_MediaClass::textIsAnAddressOrALocalFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); ///< encoded; empty for a local file
    QTest::addColumn<QString>("path");    ///< of a local file

    const auto address = [](const char *name, const char *text, const char *url) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(url) << QString();
    };
    address("http", "http://host/a.mp4", "http://host/a.mp4");
    address("https with a query", "https://host/a.mp4?x=1#t=2", "https://host/a.mp4?x=1#t=2");
    address("rtsp", "rtsp://user:secret@host:554/live", "rtsp://user:secret@host:554/live");
    address("udp", "udp://@239.0.0.1:1234", "udp://@239.0.0.1:1234");
    address("a scheme in capitals", "HTTP://host/a.mp4", "http://host/a.mp4");
    address("a blank in an address", "http://host/a b.mp4", "http://host/a%20b.mp4");
    address("not ASCII in an address", "http://host/ö.mp4", "http://host/%C3%B6.mp4");

    const auto local = [](const char *name, const char *text, const char *path) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString() << QString::fromUtf8(path);
    };
    local("file", "file:///v/a%20b.mp4", "/v/a b.mp4");
    local("an absolute path", "/v/a.mp4", "/v/a.mp4");
    local("a relative path", "v/a.mp4", "v/a.mp4");
    local("a name", "a.mp4", "a.mp4");
    local("a hash", "/v/take #2.mp4", "/v/take #2.mp4");
    local("a percent sign", "/v/100%.mp4", "/v/100%.mp4");
    local("what looks encoded", "/v/%41%2F.mp4", "/v/%41%2F.mp4");
    local("not ASCII", "/v/Größe 写😀.mp4", "/v/Größe 写😀.mp4");
    local("an unknown scheme", "ftp://host/a.mp4", "ftp://host/a.mp4");
    local("a scheme without an address", "https", "https");
    local("a scheme within a name", "/v/http://a", "/v/http://a");
    local("two slashes", "//server/a.mp4", "//server/a.mp4");
    // A lone letter before a colon gets the slash of URLs of drives.
    local("a drive letter", "C:\\v\\x.mp4", "/C:\\v\\x.mp4");
}

void tst_MediaClass::textIsAnAddressOrALocalFile()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, path);
    const QUrl source = MediaClass::sourceFromText(text);
    QCOMPARE(source.isLocalFile(), address.isEmpty());
    if (source.isLocalFile())
        QCOMPARE(source.toLocalFile(), path);
    else
        QCOMPARE(source.toString(QUrl::FullyEncoded), address);
}

void tst_MediaClass::relativeFilesStartAtTheGivenFolder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); ///< empty: the text itself

    const auto row = [](const char *text, const char *expected) {
        QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(expected);
    };
    row("a.mp4", "/start/my films/a.mp4");
    row("b/take #2 100%.mp4", "/start/my films/b/take #2 100%.mp4");
    row("../a.mp4", "/start/a.mp4");
    row("写.mp4", "/start/my films/写.mp4");
    row("12:30.mp4", "/start/my films/12:30.mp4");
    row("https", "/start/my films/https");
    row("/v/a.mp4", "");
    for (const char *scheme : {"http", "https", "rtsp", "udp", "file"})
        row(qPrintable(QString(scheme + QStringLiteral("://host/a%20b.mp4"))), "");
}

void tst_MediaClass::relativeFilesStartAtTheGivenFolder()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString source = MediaClass::absoluteSource(text, QStringLiteral("/start/my films"));
    if (expected.isEmpty())
        QCOMPARE(source, text);
    else
        QCOMPARE(QDir::cleanPath(source), expected);
}

void tst_MediaClass::typedTextIsTakenAsItIsMeant_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // "~" is the home folder

    const auto row = [](const char *name, const char *typed, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromUtf8(expected);
    };
    row("nothing", "", "");
    row("blanks", "  \t", "");
    row("a blank in it", "/v/a b.mp4", "/v/a b.mp4");
    row("blanks around it", "  /v/a.mp4 ", "/v/a.mp4");
    row("quotes", "\"/v/a b.mp4\"", "/v/a b.mp4");
    row("single quotes and blanks", " '/v/a.mp4' ", "/v/a.mp4");
    row("one quote", "\"/v/a.mp4", "start/\"/v/a.mp4");
    row("empty quotes", "''", "");
    row("quotes of a name", "/v/'own'.mp4", "/v/'own'.mp4");
    row("quotes of a file that is there", "'there'", "start/'there'");
    row("relative", "b/a.mp4", "start/b/a.mp4");
    row("the home folder", "~/a.mp4", "~/a.mp4");
    row("the home folder in quotes", "'~/a b.mp4'", "~/a b.mp4");
    row("another's home folder", "~b/a.mp4", "start/~b/a.mp4");
    row("percent and hash", "/v/50%20 #1.mp4", "/v/50%20 #1.mp4");
    row("an address", " http://a:b@host/a%20b.mp4 ", "http://a:b@host/a%20b.mp4");
    row("an address in quotes", "\"udp://@:1234\"", "udp://@:1234");
}

void tst_MediaClass::typedTextIsTakenAsItIsMeant()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const QTemporaryDir start;
    QFile there(start.filePath(QStringLiteral("'there'")));
    QVERIFY(there.open(QIODevice::WriteOnly));
    if (expected.startsWith(QLatin1String("start/")))
        expected.replace(0, 5, start.path());
    else if (expected.startsWith(QLatin1Char('~')))
        expected.replace(0, 1, QDir::homePath());
    QCOMPARE(MediaClass::typedSource(typed, start.path()), expected);
}

QTEST_GUILESS_MAIN(tst_MediaClass)
#include "tst_MediaClass.moc"

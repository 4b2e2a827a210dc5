#pragma once

// Stands for the desktop's "open" action in tests: installed with QDesktopServices::setUrlHandler for
// a scheme, it keeps every URL that the program opens instead of starting a program.

#include <QList>
#include <QObject>
#include <QUrl>

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

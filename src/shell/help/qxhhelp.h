#pragma once
// Help of the program: an HTML help book in the folder "help" next to the
// program. Every window has a help topic number; F1 in a window opens its
// topic in the system's browser, and the Help menu opens the contents page.
// When no help book is installed the user is told so and nothing else
// happens.

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

class THTMLHelp : public QObject
{
    Q_OBJECT
public:
    // Installs itself as the application's F1 handler. A widget whose
    // property "TakesHelpKey" is true keeps F1 for itself while it has the
    // focus (a control that records keys).
    explicit THTMLHelp(QObject *AOwner = nullptr);
    ~THTMLHelp() override;

    // The help book's folder: ProgramDir + "help/" unless set.
    static QString HelpDir();
    static void SetHelpDir(const QString &dir);

    // The topic number of a window class (the class name as the program
    // names it: "TfrmObject"); 0 when the class has none.
    static int ContextOf(const QString &className);
    // The topic of a widget: its own "HelpContext" property, or that of the
    // nearest window above it that has one or whose class has a topic.
    static int ContextOfWidget(const QWidget *w);
    // The page of a topic: "<file>#h<number>" of the help book; an empty
    // URL for a number without a topic.
    static QUrl TopicUrl(int context);
    static QUrl ContentsUrl();

    // Opens a topic (0: the contents). Returns false, after telling the
    // user, when the page cannot be opened.
    static bool ShowContext(int context);
    static bool ShowContents();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern THTMLHelp *hlpMain;

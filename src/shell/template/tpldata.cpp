#include "template/tpldata.h"

#include "qxtextfile.h"

namespace tpl {

QStringList ReadFile(const QString &path)
{
    const qxtext::TextFile f = qxtext::readTextFile(path, qxtext::Encoding::Ansi);
    return qxtext::splitLines(f.text);
}

bool Reference::IsCategory(const QString &line)
{
    return line.startsWith(QLatin1String("%%%"));
}

bool Reference::IsTitle(const QString &line)
{
    return line.startsWith(QStringLiteral("【 "));
}

QString Reference::TitleOf(const QString &line)
{
    const int end = line.indexOf(QStringLiteral(" 】"));
    if (end < 2)
        return QString();
    return line.mid(2, end - 2);
}

void Reference::SetLines(const QStringList &lines)
{
    FLines = lines;
    FIndex.clear();
    for (int i = 0; i < FLines.size(); ++i)
        if (IsTitle(FLines.at(i)))
            FIndex.append({TitleOf(FLines.at(i)), i});
}

int Reference::FindTitle(const QString &title) const
{
    for (const auto &e : FIndex)
        if (e.first.compare(title, Qt::CaseInsensitive) == 0)
            return e.second;
    return -1;
}

void Reference::Collect(int line, QList<int> &lines, QStringList &titles) const
{
    lines.append(line);
    titles.append(TitleOf(FLines.at(line)).toLower());
    for (int i = line + 1; i < FLines.size(); ++i) {
        const QString &body = FLines.at(i);
        if (IsTitle(body) || IsCategory(body))
            break;
        int from = 0;
        while (true) {
            const int open = body.indexOf(QLatin1Char('<'), from);
            if (open < 0)
                break;
            const int close = body.indexOf(QLatin1Char('>'), open + 1);
            if (close < 0)
                break;
            const QString ref = body.mid(open + 1, close - open - 1);
            from = close + 1;
            if (titles.contains(ref.toLower()))
                continue;
            const int target = FindTitle(ref);
            if (target >= 0)
                Collect(target, lines, titles);
        }
    }
}

QList<ShownLine> Reference::Shown(int line) const
{
    QList<ShownLine> out;
    if (line < 0 || line >= FLines.size() || !IsTitle(FLines.at(line)))
        return out;
    QList<int> lines;
    QStringList titles;
    Collect(line, lines, titles);
    for (int start : lines) {
        out.append({FLines.at(start), true});
        for (int i = start + 1; i < FLines.size(); ++i) {
            const QString &body = FLines.at(i);
            if (IsTitle(body) || IsCategory(body))
                break;
            out.append({body, false});
        }
    }
    return out;
}

QString Reference::ShownText(int line) const
{
    QStringList texts;
    for (const ShownLine &l : Shown(line))
        texts << l.text;
    return texts.join(QLatin1Char('\n'));
}

QList<Node> Reference::Tree(const QString &filter) const
{
    QList<Node> top;
    int category = -1;
    for (int i = 0; i < FLines.size(); ++i) {
        const QString &l = FLines.at(i);
        if (IsCategory(l)) {
            Node n;
            n.caption = l.mid(3);
            n.category = true;
            top.append(n);
            category = top.size() - 1;
        } else if (IsTitle(l)) {
            Node n;
            n.caption = TitleOf(l);
            n.line = i;
            if (category >= 0)
                top[category].children.append(n);
            else
                top.append(n);
        }
    }
    const QString word = filter.trimmed();
    if (!word.isEmpty()) {
        for (Node &t : top) {
            QList<Node> kept;
            for (const Node &c : t.children)
                if (ShownText(c.line).contains(word, Qt::CaseSensitive))
                    kept.append(c);
            t.children = kept;
        }
    }
    return top;
}

} // namespace tpl

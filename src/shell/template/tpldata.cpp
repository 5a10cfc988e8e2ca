#include "shell/template/tpldata.h"

#include "platform/text/qxtextfile.h"

#include <vector>

namespace tpl {

QStringList ReadFile(const QString &path)
{
    const qxtext::TextFile f = qxtext::readTextFile(path, qxtext::Encoding::Ansi, MaxReferenceFileBytes);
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
    FByTitle.clear();
    for (int i = 0; i < FLines.size(); ++i)
        if (IsTitle(FLines.at(i))) {
            const QString title = TitleOf(FLines.at(i));
            FIndex.append({title, i});
            // a reference names the first entry of a title
            const QString key = title.toCaseFolded();
            if (!FByTitle.contains(key))
                FByTitle.insert(key, i);
        }
    FRefs.clear();
    for (const auto &e : std::as_const(FIndex))
        FRefs.insert(e.second, RefsOf(e.second));
}

int Reference::FindTitle(const QString &title) const
{
    return FByTitle.value(title.toCaseFolded(), -1);
}

QStringList Reference::RefsOf(int line) const
{
    QStringList out;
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
            out << body.mid(open + 1, close - open - 1).toCaseFolded();
            from = close + 1;
        }
    }
    return out;
}

QList<int> Reference::Collect(int line) const
{
    // Depth first without recursion (a long chain of references must not
    // run out of stack): each frame is an entry and how far its references
    // have been followed. An entry whose title has been met is not followed
    // again, which also ends every cycle.
    QList<int> lines{line};
    QSet<QString> titles{TitleOf(FLines.at(line)).toCaseFolded()};
    struct Frame {
        const QStringList *refs;
        int next;
    };
    const QStringList own = RefsOf(line);
    std::vector<Frame> stack{{&own, 0}};
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next >= top.refs->size()) {
            stack.pop_back();
            continue;
        }
        const QString &ref = top.refs->at(top.next++);
        if (titles.contains(ref))
            continue;
        const int target = FindTitle(ref);
        if (target < 0)
            continue;
        lines.append(target);
        titles.insert(ref);
        const auto refs = FRefs.constFind(target);
        if (refs != FRefs.constEnd())
            stack.push_back({&refs.value(), 0});
    }
    return lines;
}

QList<ShownLine> Reference::Shown(int line) const
{
    QList<ShownLine> out;
    if (line < 0 || line >= FLines.size() || !IsTitle(FLines.at(line)))
        return out;
    for (int start : Collect(line)) {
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
        const QSet<int> hits = EntriesShowing(word);
        for (Node &t : top) {
            QList<Node> kept;
            for (const Node &c : t.children)
                if (hits.contains(c.line))
                    kept.append(c);
            t.children = kept;
        }
    }
    return top;
}

QSet<int> Reference::EntriesShowing(const QString &word) const
{
    QSet<int> out;
    // A word over several lines is found in the shown text, where the last
    // line of one entry meets the title line of the entry shown after it.
    // Only a word that goes on into a title line (one of its later lines
    // is a title, or its last line begins one) can be found across such a
    // meeting, which depends on the order each entry shows the others in;
    // for such a word each entry's text is searched. Any other word lies
    // within one entry, and is found as a one-line word is.
    const QStringList parts = word.split(QLatin1Char('\n'));
    if (parts.size() > 1) {
        bool crosses = QStringLiteral("【 ").startsWith(parts.last());
        for (int i = 1; i < parts.size() && !crosses; ++i)
            crosses = IsTitle(parts.at(i));
        if (crosses) {
            for (const auto &e : FIndex)
                if (ShownText(e.second).contains(word, Qt::CaseSensitive))
                    out.insert(e.second);
            return out;
        }
    }
    // An entry shows the word when it holds it itself or refers, directly or
    // through others, to an entry that does: walked backwards from the
    // entries holding it along the references, each entry once.
    QHash<int, QList<int>> referredBy;
    for (const auto &e : FIndex)
        for (const QString &ref : FRefs.value(e.second)) {
            const int target = FindTitle(ref);
            if (target >= 0 && target != e.second)
                referredBy[target].append(e.second);
        }
    QList<int> todo;
    for (const auto &e : FIndex) {
        int end = e.second + 1;
        while (end < FLines.size() && !IsTitle(FLines.at(end)) && !IsCategory(FLines.at(end)))
            ++end;
        bool holds = false;
        if (parts.size() > 1) {
            holds = FLines.mid(e.second, end - e.second).join(QLatin1Char('\n')).contains(word, Qt::CaseSensitive);
        } else {
            for (int i = e.second; i < end && !holds; ++i)
                holds = FLines.at(i).contains(word, Qt::CaseSensitive);
        }
        if (holds) {
            out.insert(e.second);
            todo.append(e.second);
        }
    }
    while (!todo.isEmpty()) {
        const int line = todo.takeLast();
        for (int from : referredBy.value(line))
            if (!out.contains(from)) {
                out.insert(from);
                todo.append(from);
            }
    }
    // An entry that is not the first of its title passes over references to
    // that title (it has shown it already), so its own text decides.
    for (const auto &e : FIndex)
        if (FindTitle(e.first) != e.second) {
            if (ShownText(e.second).contains(word, Qt::CaseSensitive))
                out.insert(e.second);
            else
                out.remove(e.second);
        }
    return out;
}

} // namespace tpl

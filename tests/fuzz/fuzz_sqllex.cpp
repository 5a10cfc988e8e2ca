// The SQL lexer: under either standard_conforming_strings the tokens follow
// each other without a gap and join back to the input byte for byte, and
// the statement splitter and the code mask stay inside the text.
#include "fuzz_common.h"

#include "sqltext/sqllex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString t = fuzz::text(data, size);
    for (const bool scs : {true, false}) {
        QString joined;
        int at = 0;
        for (const pg::SqlTok &tok : pg::sqlTokens(t, scs)) {
            FUZZ_CHECK(tok.pos == at && tok.len > 0);
            joined += QStringView(t).mid(tok.pos, tok.len);
            at = tok.end();
        }
        FUZZ_CHECK(joined == t);
        for (const pg::SqlStatement &s : pg::splitSqlStatements(t, scs))
            FUZZ_CHECK(s.pos >= 0 && s.len >= 0 && s.pos + s.len <= t.size());
        FUZZ_CHECK(pg::sqlCodeMask(t, scs).size() == t.size());
    }
    return 0;
}

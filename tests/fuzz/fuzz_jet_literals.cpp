// The '#' date literal rewriter, compared with a tokenizer of its own:
// quoted texts and bracketed names pass unchanged, and only a '#' that
// opens a date of ASCII digits becomes a text literal.

#include "FuzzSupport.h"

#include "db/SqliteSupport.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits from i, between least and most of them; answers the end or -1.
qsizetype digits(const QString &s, qsizetype i, int least, int most)
{
    int n = 0;
    while (i < s.size() && n < most && isDigit(s[i])) {
        ++i;
        ++n;
    }
    return n >= least ? i : -1;
}

// The end of a date literal's text opened by '#' at open, or -1.
qsizetype dateEnd(const QString &s, qsizetype open)
{
    qsizetype i = digits(s, open + 1, 4, 4);
    for (int part = 0; part < 2 && i >= 0; ++part) {
        if (i >= s.size() || (s[i] != u'/' && s[i] != u'-'))
            return -1;
        i = digits(s, i + 1, 1, 2);
        // One or two digits, as many as there are.
        if (i >= 0 && i < s.size() && isDigit(s[i]))
            return -1;
    }
    if (i < 0)
        return -1;
    if (i < s.size() && s[i] == u' ') {
        qsizetype j = i;
        while (j < s.size() && s[j] == u' ')
            ++j;
        qsizetype t = digits(s, j, 1, 2);
        if (t >= 0 && !(t < s.size() && isDigit(s[t])) && t < s.size() && s[t] == u':') {
            t = digits(s, t + 1, 2, 2);
            if (t >= 0 && t < s.size() && s[t] == u':') {
                const qsizetype sec = digits(s, t + 1, 2, 2);
                if (sec >= 0 && sec < s.size() && s[sec] == u'#')
                    return sec;
            }
            if (t >= 0 && t < s.size() && s[t] == u'#')
                return t;
        }
        return -1;
    }
    return i < s.size() && s[i] == u'#' ? i : -1;
}

QString reference(const QString &sql)
{
    QString out;
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const QChar c = sql[pos];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype end = pos + 1;
            while (end < sql.size() && sql[end] != close)
                ++end;
            end = end < sql.size() ? end + 1 : end;
            out += sql.mid(pos, end - pos);
            pos = end;
            continue;
        }
        if (c == u'#') {
            const qsizetype end = dateEnd(sql, pos);
            if (end >= 0) {
                out += u'\'' + sql.mid(pos + 1, end - pos - 1) + u'\'';
                pos = end + 1;
                continue;
            }
        }
        out += c;
        ++pos;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    const QString sql
        = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString rewritten = db::rewriteJetDateLiterals(sql);
    const QString expected = reference(sql);
    FUZZ_CHECK(rewritten == expected,
               fuzz::visible(sql) + QStringLiteral("\n gave ") + fuzz::visible(rewritten)
                   + QStringLiteral("\n expected ") + fuzz::visible(expected));
    return 0;
}

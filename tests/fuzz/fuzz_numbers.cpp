// The number reader and the amount formats. A value shown with "#,##0",
// "#,##0.00" and "0.0" is compared with a formatting of its own: the
// shortest decimal form, rounded half away from zero on its digits, then
// grouped by thousands. Reading a plain number back gives the same text.

#include "FuzzSupport.h"

#include "shell/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// value with decimals digits after the point (grouped when asked),
// independently of the program's formatter.
std::string reference(double value, int decimals, bool grouped)
{
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string digits(buffer, result.ptr);
    bool negative = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    const bool roundUp = fraction.size() > size_t(decimals) && fraction[decimals] >= '5';
    fraction.resize(size_t(decimals), '0');
    std::string all = whole + fraction;
    if (roundUp) {
        size_t i = all.size();
        while (i > 0 && all[i - 1] == '9')
            all[--i] = '0';
        if (i == 0)
            all.insert(all.begin(), '1');
        else
            ++all[i - 1];
    }
    whole = all.substr(0, all.size() - size_t(decimals));
    fraction = all.substr(all.size() - size_t(decimals));
    while (whole.size() > 1 && whole[0] == '0')
        whole.erase(0, 1);
    if (grouped)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(size_t(i), ",");
    const bool zero = all.find_first_not_of('0') == std::string::npos;
    return (negative && !zero ? "-" : "") + whole + (decimals > 0 ? "." + fraction : "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    FuzzedDataProvider input(data, size);
    const QString text = fuzz::takeText(input, 40);
    const double read = leadingNumber(text);
    if (!std::isfinite(read))
        return 0;

    const QString plain = plainNumber(read);
    FUZZ_CHECK(plainNumber(leadingNumber(plain)) == plain,
               fuzz::visible(text) + QStringLiteral(" plain ") + plain);

    double value = read;
    if (input.remaining_bytes() >= sizeof(double))
        value = input.ConsumeFloatingPoint<double>();
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return 0;
    for (const auto &[pattern, decimals, grouped] :
         {std::tuple {"#,##0", 0, true}, std::tuple {"#,##0.00", 2, true},
          std::tuple {"0.0", 1, false}}) {
        const QString shown = formatNumber(value, QString::fromLatin1(pattern));
        const QString expected = QString::fromStdString(reference(value, decimals, grouped));
        FUZZ_CHECK(shown == expected,
                   QString::number(value, 'g', 17) + u' ' + QString::fromLatin1(pattern)
                       + QStringLiteral(" gave ") + shown + QStringLiteral(" expected ")
                       + expected);
    }
    return 0;
}

// The number reader and the amount formats. A value shown with "#,##0",
// "#,##0.00" and "0.0" is compared with a formatting of its own: the
// decimal form to 15 significant digits, rounded half away from zero on its
// digits, then grouped by thousands. Reading a plain number back gives the same text.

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
    // The value's decimal form to 15 significant digits, as the program
    // takes it (what lies below is binary noise of sums: 0.1 + 0.2).
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string scientific(buffer, result.ptr);
    bool negative = false;
    if (scientific[0] == '-') {
        negative = true;
        scientific.erase(0, 1);
    }
    const size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string mantissa = scientific.substr(0, e);
    mantissa.erase(1, 1); // the point after the first digit
    std::string whole;
    std::string fraction;
    if (exponent >= 0) {
        mantissa.resize(std::max(mantissa.size(), size_t(exponent) + 1), '0');
        whole = mantissa.substr(0, size_t(exponent) + 1);
        fraction = mantissa.substr(size_t(exponent) + 1);
    } else {
        whole = "0";
        fraction = std::string(size_t(-exponent - 1), '0') + mantissa;
    }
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

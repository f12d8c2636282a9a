// Financial built-ins: FV, PV, PMT, IPMT, PPMT, NPV, RATE and IRR. NPV and IRR take every
// element of the array, the one at the upper bound included.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <vector>
#include "BuiltinEntries.h"
#include "VariantArguments.h"

namespace {

// Newton needs more than twenty steps from the usual guess for long loans (360 periods).
constexpr int kMaxSteps = 100;

// The elements of a one-dimensional Double array from the lower bound up; false after raising.
bool ArrayValues(zelContext* context, ZEL_ARRAY_DESCR* array, std::vector<double>* values) {
    int16_t bounds[2];
    ZEL_ARRAY_INFO info{};
    // The dimension count is tested before the bounds are fetched, because bounds has room for one
    // lower and upper pair only.
    if (!array || ZelGetArrayInfo(array, &info, 10) != 0 || info.dimensions != 1 || ZelGetArrayBounds(array, bounds, 1) != 0) {
        RaiseError(context, kErrIllegalCall);
        return false;
    }
    // The counter is wider than the 16-bit index, so an upper bound of 32767 ends the loop instead
    // of wrapping round.
    for (int32_t i = bounds[0]; i <= bounds[1]; ++i) {
        int16_t index = static_cast<int16_t>(i);
        void* p = nullptr;
        if (ZelGetArrayElement(array, &index, 1, &p) != 0 || !p) { RaiseError(context, kErrSubscript); return false; }
        values->push_back(*static_cast<double*>(p));
    }
    return true;
}

// The payment of PMT step 6 for a power f = (1 + rate)^nper other than 0.
double PaymentFormula(double rate, double nper, double pv, double fv, double due, double f) {
    // Needs a rate other than 0, since f - 1 would be 0 otherwise. For rate 0.1, nper 2, pv 100
    // and fv 0, f is 1.21 and the payment is -57.62.
    if (due == 0) return rate * f * (-pv - fv / f) / (f - 1);
    // Payments at the beginning earn one period more, so the power is one lower: the same loan
    // gives -52.38, which is -57.62 / 1.1.
    double h = std::pow(1 + rate, nper - 1);
    return rate * h * (-pv - fv / f) / (f - 1);
}

// The quotient of PMT step 5 (f = 0, rate = -1 with payments at the beginning).
bool ZeroPowerQuotient(zelContext* context, double rate, double fv, double f, double* out) {
    double n = -fv * rate, d = (rate + 1) * (f - 1);
    // With rate -1 the divisor is 0, so a zero fv would make the quotient 0 / 0; that case is
    // raised as an overflow.
    if (n == 0 && d == 0) { RaiseError(context, kErrOverflow); return false; }
    *out = n / d;
    return true;
}

// The balance of a loan after n periods, in closed form: the interest of a period is
// the rate times the balance before it. Carrying the balance forward period by period
// instead loses every digit over a few hundred periods at high rates.
double FutureBalance(double rate, int n, double pmt, double pv, bool due) {
    if (rate == 0) return -pv - pmt * n;
    // For n = 0 the power is 1 and the result is -pv, the opening balance. Amortise relies on this
    // for period 2 with payments at the beginning.
    double f = std::pow(1 + rate, n);
    if (!due) return -pmt * (f - 1) / rate - pv * f;
    return -pmt * (f - 1) * (1 + rate) / rate - pv * f;
}

// IPMT and PPMT: the interest and principal of period per. False after raising, or when
// the power's domain error ends the call with 0.
bool Amortise(zelContext* context, double rate, double per, double nper, double pv, double fv, double due, bool principal,
              double* out) {
    *out = 0;
    // Both ends are allowed: per may be 1 or equal to nper.
    if (nper <= 0 || per < 1 || nper < per) { RaiseError(context, kErrIllegalCall); return false; }
    double payment;
    if (rate == 0) {
        // Without interest the payment is an even share; the interest below then comes to 0 and
        // the whole payment is principal.
        payment = (-pv - fv) / nper;
    } else {
        int error = 0;
        double f = GuardedPower(1 + rate, nper, &error);
        if (error == EDOM) return false;
        // Marks the case in which the quotient for payments at the beginning would be 0 / 0.
        bool zeroBoth = rate + 1 == 0 && -pv * rate == 0;
        if (error == ERANGE) {
            if (due != 0 && zeroBoth) { RaiseError(context, kErrOverflow); return false; }
            // When the power grows beyond range the fv term fades and the payment nears the bare
            // interest on pv, discounted by one period for payments at the beginning.
            if (principal) payment = due == 0 ? -pv * rate : -pv * rate / (rate + 1);
            else payment = PaymentFormula(rate, nper, pv, fv, due, DBL_MAX);
        } else if (principal && f == 0) {
            // This is the payment formula multiplied out at f = 0: rate * (-fv) / (-1).
            if (due == 0) payment = fv * rate;
            else return ZeroPowerQuotient(context, rate, fv, f, out);
        } else {
            payment = PaymentFormula(rate, nper, pv, fv, due, f);
        }
    }
    // A fraction is cut off, so 2.9 counts as period 2.
    int period = static_cast<int>(per);
    double interest;
    // A first payment made at the beginning carries no interest. Otherwise interest falls on the
    // balance after period - 1 payments; with payments at the beginning, the balance is taken at
    // period - 2 and the next payment is subtracted before interest accrues. In the example above,
    // period 2 gives 0.1 * -52.38 = -5.24 of interest and -52.38 of principal.
    if (period == 1) interest = due == 0 ? rate * -pv : 0;
    else if (due == 0) interest = rate * FutureBalance(rate, period - 1, payment, pv, false);
    else interest = rate * (FutureBalance(rate, period - 2, payment, pv, true) - payment);
    *out = principal ? payment - interest : interest;
    return true;
}

}  // namespace

double FutureValue(zelContext* context, double rate, double nper, double pmt, double pv, double due) {
    if (rate == -1) return 0;
    // The closed form below divides by the rate, so zero needs its own sum.
    if (rate == 0) return -pv - pmt * nper;
    int error = 0;
    double f = GuardedPower(1 + rate, nper, &error);
    // Both domain and range errors raise here, while PresentValue has a limit to return for the
    // latter.
    if (error) { RaiseError(context, kErrIllegalCall); return 0; }
    if (due == 0) return -pmt * (f - 1) / rate - pv * f;
    return -pmt * (f - 1) * (1 + rate) / rate - pv * f;
}

double PresentValue(zelContext* context, double rate, double nper, double pmt, double fv, double due) {
    if (rate == 0) return -fv - pmt * nper;
    int error = 0;
    double f = GuardedPower(1 + rate, nper, &error);
    // A negative base with a fractional exponent, such as rate -2 over 2.5 periods, has no real
    // power.
    if (error == EDOM) { RaiseError(context, kErrIllegalCall); return 0; }
    // With a power beyond range, 1 / f and fv / f vanish, leaving the value of an endless series:
    // pmt -100 at 0.05 gives 2000, or 2100 with payments at the beginning.
    if (error == ERANGE) return due == 0 ? -pmt / rate : -pmt * (1 + rate) / rate;
    double g = 1 / f;
    if (due == 0) return -pmt * (1 - g) / rate - fv / f;
    return -pmt * (1 + rate) * (1 - g) / rate - fv / f;
}

double Payment(zelContext* context, double rate, double nper, double pv, double fv, double due) {
    if (nper == 0) { RaiseError(context, kErrIllegalCall); return 0; }
    if (rate == 0) return (-pv - fv) / nper;
    int error = 0;
    double f = GuardedPower(1 + rate, nper, &error);
    // Returns 0 without raising, unlike the same case in PresentValue.
    if (error == EDOM) return 0;
    // The same limit as in Amortise: the payment covers just the interest.
    if (error == ERANGE) return due != 0 ? -pv * rate / (rate + 1) : -pv * rate;
    if (f == 0) {
        if (due == 0) return fv * rate;
        double q = 0;
        // If the quotient raised an error, q was not set and 0 is returned with the error pending.
        return ZeroPowerQuotient(context, rate, fv, f, &q) ? q : 0;
    }
    return PaymentFormula(rate, nper, pv, fv, due, f);
}

double InterestPayment(zelContext* context, double rate, double per, double nper, double pv, double fv, double due) {
    double v = 0;
    // The result flag can be ignored: Amortise stores 0 before anything can fail.
    Amortise(context, rate, per, nper, pv, fv, due, false, &v);
    return v;
}

double PrincipalPayment(zelContext* context, double rate, double per, double nper, double pv, double fv, double due) {
    double v = 0;
    Amortise(context, rate, per, nper, pv, fv, due, true, &v);
    return v;
}

double NetPresentValue(zelContext* context, double rate, ZEL_ARRAY_DESCR* array) {
    std::vector<double> values;
    if (!ArrayValues(context, array, &values)) return 0;
    if (values.empty()) return 0;
    int error = 0;
    // The highest power needed is tried once to find range errors before the sum computes its own
    // powers.
    double whole = GuardedPower(1 + rate, double(values.size()), &error);
    if (error == EDOM) return 0;
    // Beyond that range only the first value is counted, discounted by one period.
    if (error == ERANGE) return values[0] / (1 + rate);
    if (whole == 0) { RaiseError(context, kErrIllegalCall); return 0; }
    double sum = 0;
    // The first element is already discounted by one period: -100 and 110 at rate 0.1 give -90.91
    // + 90.91 = 0.
    for (size_t i = 0; i < values.size(); ++i) sum += values[i] / std::pow(1 + rate, double(i + 1));
    return sum;
}

// Solves the loan equation for the rate by Newton's method: value is the equation's left side at
// r, slope its derivative, and each round moves r by their quotient.
double Rate(zelContext* context, double nper, double pmt, double pv, double fv, double due, double guess) {
    if (nper == 0 || (pv == 0 && fv == 0)) { RaiseError(context, kErrIllegalCall); return 0; }
    // The starting step only has to exceed the tolerance so that the loop is entered.
    double r = guess, step = 4e-17;
    int steps = 0;
    while (std::fabs(step) > 2e-17 && steps <= kMaxSteps) {
        // Both forms divide by r, so an iterate of exactly 0 is moved to 0.01.
        if (r == 0) r = 0.01;
        double p = std::pow(1 + r, nper), q = std::pow(1 + r, nper - 1);
        double value, slope;
        if (due == 0) {
            value = pv * p + pmt * (p - 1) / r + fv;
            slope = nper * pv * q + nper * pmt * q / r - pmt * (p - 1) / (r * r);
        } else {
            value = pv * p + pmt * (1 + r) * (p - 1) / r + fv;
            // The derivative of (1 + r) * (p - 1) is (nper + 1) * p - 1, which gives the second
            // and third terms; the last comes from differentiating 1 / r.
            slope = nper * pv * q + (nper + 1) * pmt * p / r - pmt / r - pmt * (1 + r) * (p - 1) / (r * r);
        }
        // A nearly flat curve would throw r far away, so the search stops and the current r is
        // returned.
        if (std::fabs(slope) <= 1e-05) break;
        step = value / slope;
        r -= step;
        ++steps;
    }
    // The loop tolerance is so fine that rounding may keep it from being met; a search that used
    // up its steps still counts if the last one was at most 1e-07.
    if (steps > kMaxSteps && std::fabs(step) > 1e-07) { RaiseError(context, kErrIllegalCall); return 0; }
    return r;
}

double InternalRateOfReturn(zelContext* context, ZEL_ARRAY_DESCR* array, double guess) {
    std::vector<double> values;
    if (!ArrayValues(context, array, &values)) return 0;
    if (values.size() < 2) { RaiseError(context, kErrIllegalCall); return 0; }   // no rate solves a single flow
    int error = 0;
    // Tests the guess itself, as the loop uses plain std::pow without a guard.
    double whole = GuardedPower(1 + guess, double(values.size()), &error);
    if (error) { RaiseError(context, kErrIllegalCall); return 0; }
    if (whole == 0) return 0;
    // Just above the loop's tolerance of 1e-05, so at least one round runs.
    double r = guess, step = 2e-05;
    int steps = 0;
    bool flat = false;
    while (std::fabs(step) > 1e-05 && steps <= kMaxSteps) {
        double value = 0, slope = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            // Discounting starts at one period even for the first flow. The extra factor 1 / (1 +
            // r) does not move the root: -100 and 110 still give 0.1.
            double k = double(i + 1);
            value += values[i] / std::pow(1 + r, k);
            // The derivative of v * (1 + r)^-k is -k * v * (1 + r)^-(k + 1).
            slope += -k * values[i] / std::pow(1 + r, k + 1);
        }
        // Here a flat curve counts as failure, unlike in Rate; flows that are all zero end this
        // way.
        if (std::fabs(slope) <= 1e-29) { flat = true; break; }
        step = value / slope;
        r -= step;
        ++steps;
    }
    if (flat || (steps > kMaxSteps && std::fabs(step) > 1e-07)) { RaiseError(context, kErrIllegalCall); return 0; }
    return r;
}

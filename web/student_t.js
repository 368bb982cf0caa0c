// Student's t distribution for the page's table of estimates: the
// distribution function, its upper tail (for p-values) and its quantile
// function, for any degrees of freedom above 0: within 1e-12 relative of
// R's pt and qt (web/test/student_t_test.js holds it to them).
//
// The tails are regularized incomplete beta functions, each computed
// directly (never as 1 less the other, which would lose a small tail):
// P(T > t) = I_x(df/2, 1/2) / 2 with x = df/(df + t^2), and P(0 < T < t) =
// I_y(1/2, df/2) / 2 with y = t^2/(df + t^2); of the two, the one whose
// continued fraction converges is summed (Lentz's method), and the other is
// 1/2 less it.  log B(a, b) uses Stirling's series for large arguments, so
// that a large df loses nothing to cancellation.  Above 1000 degrees of
// freedom, where the continued fractions lose digits near their switch
// point, the two parts are integrals of the density instead (adaptive
// Gauss-Legendre quadrature).  The quantile is found by
// Newton's method on the logarithm of the tail (or of the central part near
// the median), kept within a bracket.

var studentLnSqrt2Pi = 0.918938533204672741780329736406;
var studentLnSqrtPi = 0.572364942924700087071713675677;

// log Gamma(x) - ((x - 1/2) log x - x + log sqrt(2 pi)), for x >= 10:
// Stirling's series.
function studentLgammaCorrection(x) {
    var x2 = 1 / (x * x);
    return (1 / 12 + x2 * (-1 / 360 + x2 * (1 / 1260 + x2 * (-1 / 1680 + x2 * (1 / 1188 +
            x2 * (-691 / 360360 + x2 * (1 / 156 + x2 * (-3617 / 122400)))))))) / x;
}

// log Gamma(x), x > 0.
function studentLgamma(x) {
    if (x >= 10)
        return (x - 0.5) * Math.log(x) - x + studentLnSqrt2Pi + studentLgammaCorrection(x);
    var product = 1;
    while (x < 10) {
        product *= x;
        x += 1;
    }
    return studentLgamma(x) - Math.log(product);
}

// log B(a, b), a, b > 0.
function studentLbeta(a, b) {
    var p = Math.min(a, b), q = Math.max(a, b);
    var lgammaP = p === 0.5 ? studentLnSqrtPi : null;
    if (p >= 10) {
        var corr = studentLgammaCorrection(p) + studentLgammaCorrection(q) -
                   studentLgammaCorrection(p + q);
        return -0.5 * Math.log(q) + studentLnSqrt2Pi + corr + (p - 0.5) * Math.log(p / (p + q)) +
               q * Math.log1p(-p / (p + q));
    }
    if (q >= 10) {
        var c = studentLgammaCorrection(q) - studentLgammaCorrection(p + q);
        return (lgammaP !== null ? lgammaP : studentLgamma(p)) + c + p - p * Math.log(p + q) +
               (q - 0.5) * Math.log1p(-p / (p + q));
    }
    return (lgammaP !== null ? lgammaP : studentLgamma(p)) + studentLgamma(q) - studentLgamma(p + q);
}

// The continued fraction of I_x(a, b) (Lentz), for x < (a + 1)/(a + b + 2):
// I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) times it.  y = 1 - x, given
// exactly: where (a + b) x / (a + 1) is near 1, the first term 1 - (a + b)
// x / (a + 1) is taken as (1 - b + (a + b) y) / (a + 1), which loses
// nothing there.
function studentBetaFraction(a, b, x, y) {
    var tiny = 1e-300;
    var first = (a + b) * x / (a + 1);
    var c = 1, d = first <= 0.5 ? 1 - first : (1 - b + (a + b) * y) / (a + 1);
    if (Math.abs(d) < tiny)
        d = tiny;
    d = 1 / d;
    var h = d;
    for (var m = 1; m <= 100000; ++m) {
        var m2 = 2 * m;
        var aa = m * (b - m) * x / ((a - 1 + m2) * (a + m2));
        d = 1 + aa * d;
        if (Math.abs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (Math.abs(c) < tiny) c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1 + m2));
        d = 1 + aa * d;
        if (Math.abs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (Math.abs(c) < tiny) c = tiny;
        d = 1 / d;
        var step = d * c;
        h *= step;
        if (Math.abs(step - 1) <= 3e-16)
            break;
    }
    return h;
}

// The logarithms of r = t^2/df and of 1 + r, without overflow.
function studentLogs(t, df) {
    var at = Math.abs(t);
    if (at < 1e150) {
        var r = at * at / df;
        return {r: r, logR: Math.log(r), log1pR: Math.log1p(r)};
    }
    var logR = 2 * Math.log(at) - Math.log(df);
    return {r: Infinity, logR: logR, log1pR: logR + Math.log1p(Math.exp(-logR))};
}

// Above this many degrees of freedom the parts are integrals of the
// density (Gauss-Legendre, adaptive): near its switch point the continued
// fraction of a large df keeps only some 11 digits.
var studentQuadratureDf = 1000;

// Gauss-Legendre nodes and weights of order n on [-1, 1], by Newton's
// method on the Legendre polynomial.
function studentGaussLegendre(n) {
    var x = [], w = [];
    for (var i = 0; i < n; ++i) {
        var z = Math.cos(Math.PI * (i + 0.75) / (n + 0.5)), dp = 1;
        for (var it = 0; it < 100; ++it) {
            var p0 = 1, p1 = z;
            for (var k = 2; k <= n; ++k) {
                var p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1);
            var dz = p1 / dp;
            z -= dz;
            if (Math.abs(dz) < 1e-17)
                break;
        }
        x.push(z);
        w.push(2 / ((1 - z * z) * dp * dp));
    }
    return {x: x, w: w};
}
var studentRule = studentGaussLegendre(20);

// The rule over [a, b].
function studentRuleOver(f, a, b) {
    var c = (a + b) / 2, h = (b - a) / 2, sum = 0;
    for (var i = 0; i < studentRule.x.length; ++i)
        sum += studentRule.w[i] * f(c + h * studentRule.x[i]);
    return sum * h;
}

// The integral of f over [a, b] by the rule; whole, the rule's value over
// it, is refined by halving until the halves agree with it within tol.
function studentIntegral(f, a, b, whole, tol, depth) {
    var m = (a + b) / 2;
    var halves = [studentRuleOver(f, a, m), studentRuleOver(f, m, b)];
    if (depth >= 30 || Math.abs(halves[0] + halves[1] - whole) <= tol)
        return halves[0] + halves[1];
    return studentIntegral(f, a, m, halves[0], tol, depth + 1) +
           studentIntegral(f, m, b, halves[1], tol, depth + 1);
}

// The parts for a large df as integrals of the density: the central part
// over [0, t] where t < 1, else the tail over [t, infinity), in pieces of
// doubling length until one adds nothing; the other part 1/2 less it.
function studentPartsByQuadrature(t, df) {
    var c = -studentLbeta(df / 2, 0.5) - 0.5 * Math.log(df), e = (df + 1) / 2;
    var f = function (s) { return Math.exp(c - e * Math.log1p(s * s / df)); };
    if (t < 1) {
        var whole = studentRuleOver(f, 0, t);
        var central = studentIntegral(f, 0, t, whole, 1e-17 * whole, 0);
        return {tail: 0.5 - central, central: central};
    }
    var sum = 0, lo = t, h = 1 / t;
    for (var k = 0; k < 200; ++k) {
        var hi = lo + h, piece = studentRuleOver(f, lo, hi);
        piece = studentIntegral(f, lo, hi, piece, 1e-17 * Math.max(sum + piece, 1e-300), 0);
        sum += piece;
        lo = hi;
        h *= 2;
        if (!(piece > 1e-18 * sum))
            break;
    }
    return {tail: sum, central: 0.5 - sum};
}

// P(T > |t|) and P(0 < T < |t|): {tail, central}, each to full relative
// accuracy where it is the one computed directly.
function studentParts(t, df) {
    var a = df / 2, b = 0.5;
    if (t === 0)
        return {tail: 0.5, central: 0};
    if (!Number.isFinite(t))
        return {tail: 0, central: 0.5};
    if (df > studentQuadratureDf && Number.isFinite(df))
        return studentPartsByQuadrature(Math.abs(t), df);
    var l = studentLogs(t, df);
    var x = 1 / (1 + l.r), y = l.r === Infinity ? 1 : l.r / (1 + l.r);
    var logX = -l.log1pR, logY = l.logR - l.log1pR;
    var lbeta = studentLbeta(a, b);
    if (x < (a + 1) / (a + b + 2)) {
        var tail = 0.5 * Math.exp(a * logX + b * logY - lbeta) / a * studentBetaFraction(a, b, x, y);
        return {tail: tail, central: 0.5 - tail};
    }
    var central = 0.5 * Math.exp(b * logY + a * logX - lbeta) / b * studentBetaFraction(b, a, y, x);
    return {tail: 0.5 - central, central: central};
}

// P(T > t): the upper tail, for a p-value 2 P(T > |t|).
function studentUpper(t, df) {
    if (Number.isNaN(t) || !(df > 0))
        return NaN;
    var parts = studentParts(t, df);
    return t >= 0 ? parts.tail : 0.5 + parts.central;
}

// P(T <= t), as R's pt(t, df).
function studentCdf(t, df) {
    if (Number.isNaN(t) || !(df > 0))
        return NaN;
    var parts = studentParts(t, df);
    return t <= 0 ? parts.tail : 0.5 + parts.central;
}

// The density at t.
function studentDensity(t, df) {
    var l = studentLogs(t, df);
    return Math.exp(-studentLbeta(df / 2, 0.5) - 0.5 * Math.log(df) - (df + 1) / 2 * l.log1pR);
}

// The t with P(T <= t) = p, as R's qt(p, df).
function studentQuantile(p, df) {
    if (Number.isNaN(p) || !(df > 0) || p < 0 || p > 1)
        return NaN;
    if (p === 0)
        return -Infinity;
    if (p === 1)
        return Infinity;
    if (p === 0.5)
        return 0;
    var sign = p < 0.5 ? -1 : 1;
    // Near the median the central part's target is exact (0.5 - p, p - 0.5
    // for p in [1/4, 3/4]); farther out the tail's (p, or 1 - p for p >= 1/2).
    var central = p >= 0.25 && p <= 0.75;
    var target = central ? Math.abs(0.5 - p) : Math.min(p, 1 - p);
    var logTarget = Math.log(target);
    // g(t) = log of the part, increasing in t for the central part and
    // decreasing for the tail; below the root, ahead(t) is true.
    var part = function (t) {
        var s = studentParts(t, df);
        return central ? s.central : s.tail;
    };
    var ahead = function (t) { return central ? part(t) < target : part(t) > target; };
    var lo = 0, hi = 1;
    while (ahead(hi)) {
        lo = hi;
        hi *= 16;
        if (hi === Infinity)
            return sign * Number.MAX_VALUE;
    }
    var t = lo > 0 ? Math.sqrt(lo * hi) : hi / 2;
    for (var i = 0; i < 400; ++i) {
        var value = part(t);
        if (value === target)
            break;
        if (central ? value < target : value > target)
            lo = t;
        else
            hi = t;
        var slope = studentDensity(t, df) / value * (central ? 1 : -1);
        var next = t - (Math.log(value) - logTarget) / slope;
        if (!(next > lo && next < hi))
            next = lo > 0 && hi / lo > 4 ? Math.sqrt(lo * hi) : (lo + hi) / 2;
        if (Math.abs(next - t) <= 2e-16 * t || next === lo || next === hi) {
            t = next;
            break;
        }
        t = next;
    }
    return sign * t;
}

if (typeof module !== "undefined")
    module.exports = {studentCdf, studentUpper, studentQuantile, studentDensity, studentLbeta};

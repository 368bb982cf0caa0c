// The values the page's four plots show, made in the worker from what the
// program's calls of reg_fit and reg_predict returned (web/capture.cpp):
// residuals against fitted values, observed against fitted values with the
// fitted values' standard errors, the normal quantile-quantile pairs of the
// weighted standardised residuals, and the estimates with their standard
// errors.

// The normal quantile function: z with P(Z <= z) = p for 0 < p < 1, by
// Wichura's algorithm AS 241 (PPND16), good to about 16 significant digits.
function normalQuantile(p) {
    var q = p - 0.5;
    var r;
    if (Math.abs(q) <= 0.425) {
        r = 0.180625 - q * q;
        return q * (((((((2.5090809287301226727e3 * r + 3.3430575583588128105e4) * r +
            6.7265770927008700853e4) * r + 4.5921953931549871457e4) * r +
            1.3731693765509461125e4) * r + 1.9715909503065514427e3) * r +
            1.3314166789178437745e2) * r + 3.3871328727963666080e0) /
            (((((((5.2264952788528545610e3 * r + 2.8729085735721942674e4) * r +
            3.9307895800092710610e4) * r + 2.1213794301586595867e4) * r +
            5.3941960214247511077e3) * r + 6.8718700749205790830e2) * r +
            4.2313330701600911252e1) * r + 1);
    }
    r = Math.sqrt(-Math.log(q < 0 ? p : 1 - p));
    var z;
    if (r <= 5) {
        r -= 1.6;
        z = (((((((7.74545014278341407640e-4 * r + 2.27238449892691845833e-2) * r +
            2.41780725177450611770e-1) * r + 1.27045825245236838258e0) * r +
            3.64784832476320460504e0) * r + 5.76949722146069140550e0) * r +
            4.63033784615654529590e0) * r + 1.42343711074968357734e0) /
            (((((((1.05075007164441684324e-9 * r + 5.47593808499534494600e-4) * r +
            1.51986665636164571966e-2) * r + 1.48103976427480074590e-1) * r +
            6.89767334985100004550e-1) * r + 1.67638483018380384940e0) * r +
            2.05319162663775882187e0) * r + 1);
    } else {
        r -= 5;
        z = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r +
            1.24266094738807843860e-3) * r + 2.65321895265761230930e-2) * r +
            2.96560571828504891230e-1) * r + 1.78482653991729133580e0) * r +
            5.46378491116411436990e0) * r + 6.65790464350110377720e0) /
            (((((((2.04426310338993978564e-15 * r + 1.42151175831644588870e-7) * r +
            1.84631831751005468180e-5) * r + 7.86869131145613259100e-4) * r +
            1.48753612908506148525e-2) * r + 1.36929880922735805310e-1) * r +
            5.99832206555887937690e-1) * r + 1);
    }
    return q < 0 ? -z : z;
}

// The probability at which the i-th of n ordered values (i from 1) is
// plotted, as R's ppoints: (i - a) / (n + 1 - 2a), a = 3/8 for n <= 10 and
// 1/2 above.
function plottingPosition(i, n) {
    var a = n <= 10 ? 0.375 : 0.5;
    return (i - a) / (n + 1 - 2 * a);
}

// The weighted standardised residuals sqrt(w) * r / s, s being the residual
// standard deviation sqrt(s2), of the observations of positive finite
// weight whose value is finite, in ascending order.
function standardisedResiduals(weights, residuals, s2) {
    var s = Math.sqrt(s2);
    var values = new Float64Array(residuals.length);
    var n = 0;
    for (var k = 0; k < residuals.length; ++k) {
        var w = weights[k];
        if (!(w > 0) || w === Infinity)
            continue;
        var e = Math.sqrt(w) * residuals[k] / s;
        if (isFinite(e))
            values[n++] = e;
    }
    return values.slice(0, n).sort();
}

// The observations (from 0, as the report numbers them) of the
// standardised residuals in the order standardisedResiduals gives them:
// by value, ties by observation.
function standardisedObservations(weights, residuals, s2) {
    var s = Math.sqrt(s2);
    var values = new Float64Array(residuals.length);
    var order = new Uint32Array(residuals.length);
    var n = 0;
    for (var k = 0; k < residuals.length; ++k) {
        var w = weights[k];
        if (!(w > 0) || w === Infinity)
            continue;
        var e = Math.sqrt(w) * residuals[k] / s;
        if (isFinite(e)) {
            values[k] = e;
            order[n++] = k;
        }
    }
    return order.slice(0, n).sort(function (i, j) { return values[i] - values[j] || i - j; });
}

// Square roots of variances; a negative variance has no standard error (NaN).
function standardErrors(variances) {
    var se = new Float64Array(variances.length);
    for (var i = 0; i < variances.length; ++i)
        se[i] = Math.sqrt(variances[i]);
    return se;
}

// fit: the counts npr and npt, weights, observed values and residuals of
// the npt observations, and the yhat and variance of the npr + npt
// predictions of the report (the estimates first), and s2.
function plotValues(fit) {
    var npr = fit.npr;
    var sample = standardisedResiduals(fit.weights, fit.residuals, fit.s2);
    var theory = new Float64Array(sample.length);
    for (var i = 0; i < sample.length; ++i)
        theory[i] = normalQuantile(plottingPosition(i + 1, sample.length));
    return {
        estimates: fit.yhat.slice(0, npr),
        estimateErrors: standardErrors(fit.variance.subarray(0, npr)),
        fitted: fit.yhat.slice(npr),
        fittedErrors: standardErrors(fit.variance.subarray(npr)),
        observed: fit.observed,
        residuals: fit.residuals,
        normalQuantiles: theory,
        standardised: sample,
        standardisedObservations: standardisedObservations(fit.weights, fit.residuals, fit.s2)
    };
}

if (typeof module !== "undefined")
    module.exports = {normalQuantile, plottingPosition, standardisedResiduals, standardisedObservations,
                      plotValues};

% predict() of a fit.
\name{predict.regfit}
\alias{predict.regfit}
\title{Predictions with Standard Errors and Intervals}
\description{
  Predicted values of a fit at its own observations or at new data, with
  their standard errors and confidence or prediction intervals, from the
  library's variances or those under the constraints.
}
\usage{
\method{predict}{regfit}(object, newdata, se.fit = FALSE,
        interval = c("none", "confidence", "prediction"), level = 0.95,
        type = "response", weights = 1, na.action = na.pass,
        variance = c("constrained", "unconstrained"), \dots)
}
\arguments{
  \item{object}{a fit of \code{\link{regfit}} or \code{\link{regfit.fit}}.}
  \item{newdata}{a data frame with the variables of the formula, or for a
    fit of \code{regfit.fit} a matrix (or a vector, one row) with a column
    for each coefficient, matched by name where named; the fit's own
    observations when missing.}
  \item{se.fit}{whether to give the standard errors too.}
  \item{interval}{no interval, a confidence interval of the predicted
    value, or a prediction interval of a new observation.}
  \item{level}{the level of the intervals.}
  \item{type}{as for \code{\link[stats]{predict.lm}}: \code{"response"},
    the predicted values.  The variance kinds that \code{type} named
    before 1.2.0 (\code{"unconstrained"}, \code{"constrained"}) are taken
    for \code{variance}, with a warning of class \code{regfit_deprecated}.}
  \item{variance}{the variance: \code{"constrained"} (the default),
    \eqn{s^2 x'Gx} under the constraints, or \code{"unconstrained"},
    \eqn{s^2 x'(X'WX)^{-1}x}, the library's and \command{fitreport}'s (see
    \code{\link{vcov.regfit}}).}
  \item{weights}{the weights of the new observations for prediction
    intervals, whose variance is \eqn{\sigma^2/w}{sigma^2/w} added to that
    of the predicted value, \eqn{\sigma}{sigma} that of an observation of
    weight 1 (\code{sigma(fit)}).}
  \item{na.action}{what to do with missing values in \code{newdata}.}
  \item{\dots}{not used.}
}
\value{
  The predicted values (with \code{interval}, a matrix with the columns
  \code{fit}, \code{lwr} and \code{upr}), or with \code{se.fit = TRUE} a
  list of \code{fit}, \code{se.fit}, \code{df} (the residual degrees of
  freedom) and \code{residual.scale} (\eqn{s}), as
  \code{\link[stats]{predict.lm}} gives.  At the fit's own observations,
  the predicted values and their variances are those that
  \command{fitreport} prints, bit for bit; with \code{na.exclude} they are
  padded with \code{NA}.  The predicted values include the offset: the
  fit's at its observations, and at new data its \code{offset()} terms
  and its argument \code{offset} evaluated in \code{newdata}, as
  \code{predict.lm} takes them.
}
\details{
  A fit with aliased coefficients predicts with the columns fitted, an
  aliased coefficient counting 0.  As \code{predict.lm} does, it warns
  "prediction from a rank-deficient fit may be misleading" at new data,
  which need not lie in the space of the columns fitted; at the fit's own
  observations, which do, it does not warn.  Without residual degrees of
  freedom (see \code{\link{regfit}}) the standard errors and the limits
  of the intervals are \code{NaN}.
}
\seealso{\code{\link{regfit}}, \code{\link{vcov.regfit}}.}
\examples{
fit <- regfit(dist ~ speed, cars, constraints = "(Intercept) = 0")
new <- data.frame(speed = c(10, 20))
predict(fit, new, se.fit = TRUE)
predict(fit, new, interval = "prediction")
predict(fit, new, interval = "prediction", variance = "unconstrained")
}
\keyword{regression}

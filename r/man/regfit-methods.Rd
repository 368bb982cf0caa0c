% The smaller methods of a fit: print, coef, residuals, fitted, nobs, weights, model.matrix, model.frame, formula, terms.
\name{regfit-methods}
\alias{regfit-methods}
\alias{print.regfit}
\alias{coef.regfit}
\alias{residuals.regfit}
\alias{fitted.regfit}
\alias{nobs.regfit}
\alias{weights.regfit}
\alias{model.matrix.regfit}
\alias{model.frame.regfit}
\alias{formula.regfit}
\alias{terms.regfit}
\title{Methods for Constrained Weighted Fits}
\description{
  The parts of a fit of \code{\link{regfit}} or \code{\link{regfit.fit}}
  that R's generic functions give.
}
\usage{
\method{print}{regfit}(x, digits = max(3L, getOption("digits") - 3L), \dots)
\method{coef}{regfit}(object, \dots)
\method{residuals}{regfit}(object, \dots)
\method{fitted}{regfit}(object, \dots)
\method{nobs}{regfit}(object, \dots)
\method{weights}{regfit}(object, \dots)
\method{model.matrix}{regfit}(object, \dots)
\method{model.frame}{regfit}(formula, \dots)
\method{formula}{regfit}(x, \dots)
\method{terms}{regfit}(x, \dots)
}
\arguments{
  \item{x, object, formula}{a fit.}
  \item{digits}{the significant digits to print.}
  \item{\dots}{not used.}
}
\details{
  \code{print} shows the call, the constraints as equations and the
  estimates.  \code{residuals} are \eqn{y - Xb}, not weighted, and
  \code{fitted} the predicted values \eqn{Xb}; with \code{na.exclude} both
  are padded with \code{NA} where observations were left out, and so are
  the \code{weights} (\code{NULL} where none were given).  \code{nobs} is
  the weight total, frequency weights counting as observations.
  \code{model.matrix} is the design of the fit, \code{model.frame} the
  model frame it kept (not for \code{regfit.fit}, nor with
  \code{model = FALSE}); \code{formula} and \code{terms} are those of the
  formula, and \code{\link[stats]{update}} refits with changes, as for
  \code{lm}.  The residual mean square is \code{fit$s2}.
}
\value{The part of the fit that each names.}
\seealso{\code{\link{regfit}}, \code{\link{summary.regfit}}.}
\examples{
fit <- regfit(mpg ~ wt + hp, mtcars, weights = carb, constraints = "wt = -3")
coef(fit)
fit$s2
nobs(fit)
head(residuals(fit))
head(model.matrix(fit))
formula(fit)
coef(update(fit, . ~ . + qsec))
}
\keyword{regression}

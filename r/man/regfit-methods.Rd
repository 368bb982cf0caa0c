% The smaller methods of a fit: print, coef, residuals, fitted, nobs, df.residual, deviance, sigma, weights, model.matrix, model.frame, formula, terms.
\name{regfit-methods}
\alias{regfit-methods}
\alias{print.regfit}
\alias{coef.regfit}
\alias{residuals.regfit}
\alias{fitted.regfit}
\alias{nobs.regfit}
\alias{df.residual.regfit}
\alias{deviance.regfit}
\alias{sigma.regfit}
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
\method{residuals}{regfit}(object,
          type = c("working", "response", "deviance", "pearson", "partial"), \dots)
\method{fitted}{regfit}(object, \dots)
\method{nobs}{regfit}(object, \dots)
\method{df.residual}{regfit}(object, \dots)
\method{deviance}{regfit}(object, \dots)
\method{sigma}{regfit}(object, \dots)
\method{weights}{regfit}(object, \dots)
\method{model.matrix}{regfit}(object, \dots)
\method{model.frame}{regfit}(formula, \dots)
\method{formula}{regfit}(x, \dots)
\method{terms}{regfit}(x, \dots)
}
\arguments{
  \item{x, object, formula}{a fit.}
  \item{digits}{the significant digits to print.}
  \item{type}{the type of residuals, as for \code{lm} (see Details).}
  \item{\dots}{not used.}
}
\details{
  \code{print} shows the call, the constraints as equations and the
  estimates (\code{NA} where aliased).  \code{fitted} are the predicted
  values \eqn{Xb} and the offset.  \code{residuals} have the types of
  \code{\link[stats]{residuals.lm}}: \code{"working"} (the default) and
  \code{"response"} are \eqn{y} less the fitted values, not weighted;
  \code{"deviance"} and \code{"pearson"} are those times \eqn{\sqrt{w}};
  \code{"partial"} is a matrix with a column for each term of the
  formula, the working residuals plus the term's contribution to the
  fitted values, \eqn{\sum x_j b_j} over its columns, each column first
  centred by its mean over the rows of the fit where the model has an intercept
  (as \code{lm}'s terms are), an aliased coefficient counting 0 (not for
  \code{regfit.fit}, which has no terms).  With \code{na.exclude} the
  residuals and fitted values are padded with \code{NA} where
  observations were left out, and so are the \code{weights} (\code{NULL}
  where none were given).  \code{nobs} is the weight total, frequency
  weights counting as observations (with inverse-variance weights the
  rows of a weight above 0), and \code{df.residual} the observations
  less the free parameters, \eqn{W - p + q} (\eqn{p} the
  coefficients fitted, \eqn{q} the constraints).  \code{deviance} is the
  weighted residual sum of squares \eqn{\sum w r^2}, summed as the library
  sums it for \eqn{s^2}, which is it over \code{df.residual}; \code{sigma}
  is \eqn{s}, the library's \eqn{\sqrt{s^2}}, \code{NaN} without residual
  degrees of freedom (see \code{\link{regfit}}).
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
head(residuals(fit, "pearson"))
head(residuals(fit, "partial"))
c(deviance = deviance(fit), df = df.residual(fit), sigma = sigma(fit))
head(model.matrix(fit))
formula(fit)
coef(update(fit, . ~ . + qsec))
}
\keyword{regression}

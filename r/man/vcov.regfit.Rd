% vcov() and confint() of a fit.
\name{vcov.regfit}
\alias{vcov.regfit}
\alias{confint.regfit}
\title{Covariances and Confidence Intervals of the Estimates}
\description{
  The covariance matrix of the estimates, as the library defines it or
  under the constraints, and confidence intervals from it.
}
\usage{
\method{vcov}{regfit}(object, type = c("constrained", "unconstrained"),
     complete = TRUE, \dots)

\method{confint}{regfit}(object, parm, level = 0.95,
        type = c("constrained", "unconstrained"), \dots)
}
\arguments{
  \item{object}{a fit of \code{\link{regfit}} or \code{\link{regfit.fit}}.}
  \item{type}{\code{"constrained"} (the default): \eqn{s^2 G}, \eqn{G}
    the leading block of the inverse of the bordered matrix, the covariance
    under the constraints, that of every test and interval; a coefficient
    the constraints fix has the variance and covariances 0.
    \code{"unconstrained"}: \eqn{s^2 (X'WX)^{-1}}, the library's
    definition, whose diagonal holds the squares of the standard errors
    \command{fitreport} prints.  Without constraints the two are one.}
  \item{complete}{as for \code{\link[stats]{vcov}} of \code{lm}: whether
    the matrix has a row and a column, \code{NA}, for each aliased
    coefficient, so that it matches \code{coef}; with \code{FALSE} it has
    those of the coefficients fitted alone.}
  \item{parm}{the coefficients, by name or number; all by default.}
  \item{level}{the confidence level.}
  \item{\dots}{not used.}
}
\details{
  The diagonal of either matrix is the library's variance at each unit
  vector, bit for bit; an element off it is
  \eqn{(v(e_i + e_j) - v(e_i - e_j))/4}, \eqn{v} the library's variance.
  The intervals are \eqn{b_j \pm t s_j} with the t quantile of the
  residual degrees of freedom; \code{NA} for an aliased coefficient.
  Without residual degrees of freedom (see \code{\link{regfit}}) every
  covariance and limit is \code{NaN}.
}
\value{
  \code{vcov}: a symmetric matrix named by the coefficients.
  \code{confint}: a matrix with one row for each coefficient of
  \code{parm} and the lower and upper limits as columns, as
  \code{\link[stats]{confint}} gives.
}
\seealso{\code{\link{summary.regfit}}.}
\examples{
fit <- regfit(mpg ~ wt + qsec, mtcars, constraints = "wt + qsec = -3")
vcov(fit)
vcov(fit, type = "constrained")
confint(fit)
confint(fit, "wt", level = 0.9, type = "constrained")
}
\keyword{regression}

% lm's methods with lm's meanings: likelihood, analyses of variance, diagnostics, plots, and the methods for broom, sandwich, lmtest and car.
\name{regfit-lm}
\alias{regfit-lm}
\alias{logLik.regfit}
\alias{extractAIC.regfit}
\alias{anova.regfit}
\alias{drop1.regfit}
\alias{hatvalues.regfit}
\alias{rstandard.regfit}
\alias{rstudent.regfit}
\alias{cooks.distance.regfit}
\alias{influence.regfit}
\alias{influence_measures}
\alias{effects.regfit}
\alias{plot.regfit}
\title{lm's Likelihood, Analyses of Variance and Diagnostics of a Fit}
\description{
  The methods of \code{lm} with \code{lm}'s meanings: the
  log-likelihood (and so \code{AIC} and \code{BIC}), sequential and
  comparative analyses of variance, single term deletions, leverages,
  standardized and studentized residuals, Cook's distances, influence,
  orthogonal effects and the four diagnostic plots; and, where those
  packages are installed, \pkg{broom}'s \code{tidy}, \code{glance} and
  \code{augment}, \pkg{sandwich}'s \code{estfun} and \code{bread} (so that
  \code{vcovHC} works), \pkg{lmtest}'s \code{coeftest} and \pkg{car}'s
  \code{linearHypothesis}.
}
\usage{
\method{logLik}{regfit}(object, REML = FALSE, \dots)
\method{extractAIC}{regfit}(fit, scale = 0, k = 2, \dots)
\method{anova}{regfit}(object, \dots)
\method{drop1}{regfit}(object, scope, scale = 0, all.cols = TRUE,
      test = c("none", "F"), k = 2, \dots)
\method{hatvalues}{regfit}(model, \dots)
\method{rstandard}{regfit}(model, \dots)
\method{rstudent}{regfit}(model, \dots)
\method{cooks.distance}{regfit}(model, \dots)
\method{influence}{regfit}(model, do.coef = TRUE, \dots)
influence_measures(model)
\method{effects}{regfit}(object, \dots)
\method{plot}{regfit}(x, which = c(1L, 2L, 3L, 5L), ask = FALSE,
     caption = c("Residuals vs Fitted", "Normal Q-Q", "Scale-Location",
                 "Cook's distance", "Residuals vs Leverage",
                 "Cook's dist vs Leverage"), \dots)
}
\arguments{
  \item{object, fit, model, x}{a fit of \code{\link{regfit}} or
    \code{\link{regfit.fit}}; for \code{anova}, more fits in \dots.}
  \item{REML}{only \code{FALSE}, the maximum likelihood's.}
  \item{scale, k}{as for \code{\link[stats]{extractAIC}}.}
  \item{scope}{the terms to leave out, by default those that
    \code{\link[stats]{drop.scope}} allows.}
  \item{all.cols}{not used (as for \code{lm}).}
  \item{test}{\code{"F"} for \code{lm}'s F test of each term.}
  \item{do.coef}{whether \code{influence} gives the changes of the
    coefficients.}
  \item{which}{the panels, among 1 to 6, as for \code{\link[stats]{plot.lm}}.}
  \item{ask}{whether to ask before each panel.}
  \item{caption}{the panels' titles.}
  \item{\dots}{other fits for \code{anova}; otherwise passed on or not used.}
}
\details{
  \strong{Observations.}  With frequency weights a row counts as its
  weight of observations, and a row's figures are those of each of its
  copies in \code{lm}'s fit of the rows repeated: \code{nobs} is the
  weight total, the leverage of a row is that of one copy.  With
  inverse-variance weights (\code{weight_type = "inverse_variance"}) the
  figures are \code{lm(weights = )}'s.  A row of weight 0 is no
  observation: it is left out of \code{nobs}, the degrees of freedom, the
  log-likelihood and every diagnostic, as \code{lm} leaves it out.

  \strong{Likelihood.}  \code{logLik} is \code{lm}'s,
  \eqn{(\sum \log w - N(\log 2\pi + 1 - \log N + \log RSS))/2}{(sum(log(w)) - N (log(2 pi) + 1 - log(N) + log(RSS))) / 2}
  over the \eqn{N} observations (the sum of \eqn{\log w}{log(w)} only for
  inverse-variance weights), with \eqn{p - c + 1} degrees of freedom:
  the free parameters and \eqn{\sigma}{sigma}.  \code{AIC} and \code{BIC}
  follow from it and \code{nobs}.  \code{extractAIC} (of \code{drop1} and
  \code{step}) is \eqn{N \log(RSS/N) + k (p - c)}{N log(RSS/N) + k (p - c)}.
  (\code{lm}'s \code{extractAIC} and \code{drop1} count the rows of weight
  0 in \eqn{N}, its \code{logLik} does not; here none of them does.)

  \strong{Analyses of variance.}  \code{anova(fit)} is \code{lm}'s
  sequential table, each term added to those before it; under
  constraints each model of the sequence is the fit with the later terms'
  coefficients 0 under the constraints on the terms it has, its degrees
  of freedom its free parameters; where the constraints allow no such
  model the rows beside it are \code{NA}.  \code{anova(fit1, fit2, ...)}
  is \code{lm}'s comparison of fits, their residual degrees of freedom
  counting the constraints: a fit under more constraints is a model
  nested in the same fit under fewer.  \code{drop1} leaves out each term
  in the same way.

  \strong{Diagnostics.}  The leverages are the diagonal of the hat matrix
  \eqn{X G X'W} (\eqn{G = (X'WX)^{-1}} without constraints), the
  library's variances at the rows; under constraints they are those of
  \code{lm} on the design with the constraints solved for some of the
  coefficients, and so are the standardized and studentized residuals and
  Cook's distances (with \eqn{p - c} parameters).  \code{influence} is
  \code{\link[stats]{lm.influence}}'s list.  The package's
  \code{influence_measures(fit)} is \code{lm}'s table of
  \code{\link[stats]{influence.measures}} (class \code{"infl"}), which
  that function, no generic, cannot give for a fit without \code{lm}'s QR
  decomposition; under constraints a coefficient they fix has
  \code{NA} DFBETAS.  \code{effects} is \code{lm}'s (R's QR decomposition
  of the weighted design, over the rows of a weight above 0), and there
  are none under constraints.

  \strong{Other packages.}  \code{broom::tidy} has a row for each
  coefficient fitted, under the constraints (\code{variance =
  "unconstrained"} for the library's), \code{broom::glance} \code{lm}'s
  one row, \code{broom::augment} the data with \code{.fitted},
  \code{.resid}, \code{.hat}, \code{.sigma}, \code{.cooksd} and
  \code{.std.resid}.  \code{sandwich::estfun} is
  \eqn{\sqrt{w} r x}{sqrt(w) r x} with frequency weights (each copy an
  observation, as \code{lm} on the rows repeated) and \eqn{w r x} with
  inverse-variance ones, \code{sandwich::bread} the rows times \eqn{G}:
  \code{vcovHC}'s HC0, HC2 and HC3 are those of \code{lm}'s fits above
  (HC1's \eqn{n/(n - k)} counts rows and columns, as \pkg{sandwich} does).
  With weights of 0 \code{vcovHC}'s HC2 to HC5 pair the rows of
  \code{estfun} with those of \code{hatvalues}, which leave such rows out:
  leave them out of the data instead.  \code{lmtest::coeftest} gives a
  coefficient the constraints fix no test; \code{car::linearHypothesis}
  is the Wald test with the covariance under the constraints, by default
  its F test on the residual degrees of freedom.
}
\value{
  As for \code{lm}: \code{logLik} an object of class \code{"logLik"}
  (with \code{nobs} and \code{df}), \code{anova} and \code{drop1} tables
  of class \code{"anova"}, the diagnostics vectors named by the rows,
  \code{plot} invisibly the points of each panel drawn,
  \code{list(x, y)}.
}
\seealso{\code{\link{regfit}}, \code{\link{summary.regfit}}.}
\examples{
fit <- regfit(mpg ~ wt + factor(cyl), mtcars,
              constraints = "factor(cyl)6 = factor(cyl)8")
logLik(fit)
c(AIC(fit), BIC(fit))
anova(fit)
anova(regfit(mpg ~ wt, mtcars), fit)
drop1(fit, test = "F")
head(cbind(hat = hatvalues(fit), rstandard = rstandard(fit),
           cook = cooks.distance(fit)))
}
\keyword{regression}

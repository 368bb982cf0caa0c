% regfit_library_version(): the version of the library in the package.
\name{regfit_library_version}
\alias{regfit_library_version}
\title{The Version of the regfit Library}
\description{
  The version of the \pkg{regfit} library compiled into the package, as
  \code{"MAJOR.MINOR.PATCH"}.
}
\usage{
regfit_library_version()
}
\value{A string.}
\examples{
regfit_library_version()
}
\keyword{utilities}

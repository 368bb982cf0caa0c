% The data files of the report program: read_fitreport() and write_fitreport().
\name{read_fitreport}
\alias{read_fitreport}
\alias{write_fitreport}
\alias{print.fitreport_problem}
\title{The Data Files of fitreport}
\description{
  Reads a data file of the report program \command{fitreport} with the
  program's own reader, and writes a problem as a data file that the
  program reads back to the same values.
}
\usage{
read_fitreport(path)

write_fitreport(path, x, y, w = NULL, C = NULL, d = NULL)

\method{print}{fitreport_problem}(x, \dots)
}
\arguments{
  \item{path}{the file's name (\code{~} is expanded); for
    \code{read_fitreport} also a raw vector of a file's bytes.}
  \item{x}{a design matrix, as for \code{\link{regfit.fit}}; or a fit,
    whose problem as the library fitted it is written (the columns not
    aliased, the observations less the offset, the weights and the
    constraints); or a problem of \code{read_fitreport}.}
  \item{y, w, C, d}{with a matrix \code{x}, the observations, weights and
    constraints, as for \code{\link{regfit.fit}}.}
  \item{\dots}{not used.}
}
\details{
  The file holds the header \code{npt npr nc}, one record \code{w y x(0)
  ... x(npr-1)} for each observation and one record \code{d c(0) ...
  c(npr-1)} for each constraint, tokens separated by white space.  Each
  value read is the double the program reads, its weights below 0 or
  \code{NaN} replaced by 0 as it replaces them.  A file the program cannot
  read is an error with the program's own message, such as
  \code{Error in reading x(1) of observation 2 on line 4: not a number:
  "1.5x"}, of class \code{regfit_bad_file} (or \code{regfit_cannot_open},
  \code{regfit_no_memory}); data beyond what the counts call for, for
  which the program's exit status is 3, give a warning.

  \code{write_fitreport} writes each value in 17 significant digits
  (\code{sprintf("\%.17g")}), which the program reads back as the same
  double; infinities as \code{inf} and \code{-inf}, NaN as \code{nan}.
}
\value{
  \code{read_fitreport}: an object of class \code{"fitreport_problem"}, a
  list with the counts \code{npt}, \code{npr} and \code{nc} of the header,
  the weights \code{w}, observations \code{y}, the design \code{x}
  (\code{npt} x \code{npr}), the constraints \code{C} (\code{nc} x
  \code{npr}) and their values \code{d}, and \code{data_left}.  A count that
  is zero or negative gives no values along its dimension, as in the
  program.  \code{write_fitreport}: the path, invisibly.
}
\seealso{\code{\link{regfit.fit}}, which fits a problem read.}
\examples{
path <- tempfile(fileext = ".dat")
write_fitreport(path, cbind(1, 0:3), c(1, 3, 4, 8), C = "x1 + x2 = 3")
cat(readLines(path), sep = "\n")
p <- read_fitreport(path)
p
fit <- regfit.fit(p$x, p$y, p$w, p$C, p$d)
coef(fit)

tryCatch(read_fitreport(charToRaw("2 1 0\n1 1 1\n1 1.5x 1\n")),
         regfit_bad_file = function(e) conditionMessage(e))
}
\keyword{file}

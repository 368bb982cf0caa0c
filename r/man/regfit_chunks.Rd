% The fit of data read in chunks: regfit_chunks().
\name{regfit_chunks}
\alias{regfit_chunks}
\title{Constrained Weighted Least Squares over Data in Chunks}
\description{
  Fits a formula (or a design) over data that come in chunks, such as the
  pieces of a large CSV file read with \code{read.csv(nrows = )} from a
  connection, through the library's accumulator: the result is the object
  that \code{\link{regfit}} (or \code{\link{regfit.fit}}) gives for the
  chunks bound together, bit for bit.
}
\usage{
regfit_chunks(formula, chunks, weights, na.action, constraints = NULL,
              contrasts = NULL, offset,
              weight_type = c("frequency", "inverse_variance"))
}
\arguments{
  \item{formula}{the model, as for \code{\link{regfit}}; or \code{NULL},
    and then each chunk is a design, \code{list(x = , y = , w = )} as
    \code{\link{regfit.fit}} takes its arguments (\code{w} left out for all
    weights 1).}
  \item{chunks}{a list of chunks (data frames with a formula), or a
    function of one argument \code{reset}: \code{chunks(TRUE)} starts the
    chunks again from the first (its value is not used), and each call
    \code{chunks(FALSE)} then gives the next chunk, \code{NULL} after the
    last.}
  \item{weights, na.action, offset}{as for \code{\link{regfit}}, evaluated
    in each chunk (a column's name, say).  Not with a design, whose weights
    are each chunk's \code{w}.}
  \item{weight_type}{the meaning of the weights, as for
    \code{\link{regfit}}: frequency weights, or inverse variances.}
  \item{constraints}{the constraints, as for \code{\link{regfit}}: a
    character vector of equations, or a numeric matrix whose values are its
    attribute \code{"d"}.}
  \item{contrasts}{as for \code{\link{regfit}}.}
}
\details{
  The fit takes two passes over the chunks, as the library's accumulator
  does: the first sums the normal equations, chunk by chunk, in the order
  of the rows, which gives the library's sums for the rows bound together
  in that order; the solve under the constraints then gives the estimates,
  diagnosed as \code{regfit} diagnoses them, and the second pass the
  residuals.  A column aliased (to rounding, a combination of the columns
  before it) takes a first pass again, over the columns left.  A function
  of \code{reset} is called with \code{TRUE} at the start of every pass,
  and must then give the same chunks in the same order; each chunk's rows
  and the sums of its observations and weights are held to the first
  pass's, and a chunk that differs is an error of class
  \code{regfit_mismatch}.

  Every chunk must make the same design columns: a factor needs the same
  levels in every chunk (a factor column with its levels given, such as
  \code{read.csv(colClasses = )} or \code{factor(x, levels = )} makes it;
  a character column takes the levels each chunk holds), and unused levels
  are kept, not dropped as \code{regfit} drops them.  A chunk with other
  columns is an error of class \code{regfit_mismatch} (and
  \code{regfit_argument_error}).  Automatic row names (those of
  \code{read.csv}) are numbered on across the chunks, as \code{rbind}
  numbers them, and the rows omitted by \code{na.action} are those of all
  the data.

  Inverse-variance weights take one more pass, first, for the total by
  which \code{regfit} scales them.  There is no \code{subset}: a function
  of \code{reset} can leave rows out of its chunks.  Any finding of the library's
  diagnosis is the error that \code{regfit} signals for it, of the same
  class, with the row counted among the rows of all the chunks.
}
\value{
  An object of class \code{"regfit"}, as \code{\link{regfit}} gives with
  \code{model = FALSE} (or \code{\link{regfit.fit}} without a formula):
  every element the same, bit for bit, but \code{call}.  Like those
  objects it holds the design, the observations, the weights, the
  residuals and the fitted values of every row, which its methods need;
  the chunks themselves, and any other column of theirs, are not kept, and
  neither is the model frame (\code{model.frame} is an error).
}
\seealso{\code{\link{regfit}}, \code{\link{regfit.fit}}.}
\examples{
# A CSV file read from a connection, 10 rows at a time.
path <- tempfile(fileext = ".csv")
write.csv(mtcars, path, row.names = FALSE)
header <- names(read.csv(path, nrows = 1))
con <- NULL
chunks <- function(reset) {
  if (reset) {
    if (!is.null(con)) close(con)
    con <<- file(path, "r")
    readLines(con, 1)   # the header line
    return(NULL)
  }
  lines <- readLines(con, 10)
  if (length(lines)) read.csv(text = lines, header = FALSE, col.names = header)
}
fit <- regfit_chunks(mpg ~ wt + hp, chunks, weights = gear,
                     constraints = "wt + hp = -3")
close(con)
coef(fit)
ref <- regfit(mpg ~ wt + hp, read.csv(path), weights = gear,
              constraints = "wt + hp = -3")
identical(coef(fit), coef(ref))
identical(vcov(fit), vcov(ref))

# A list of data frames, and of designs.
parts <- split(stackloss, rep(1:3, each = 7))
fit <- regfit_chunks(stack.loss ~ ., parts)
identical(residuals(fit), residuals(regfit(stack.loss ~ ., stackloss)))
x <- cbind(1, 0:5)
y <- c(1, 3, 4, 8, 9, 12)
fit <- regfit_chunks(NULL, list(list(x = x[1:2, ], y = y[1:2]),
                                list(x = x[3:6, ], y = y[3:6])),
                     constraints = "x1 + x2 = 3")
identical(coef(fit), coef(regfit.fit(x, y, C = "x1 + x2 = 3")))
unlink(path)
}
\keyword{regression}

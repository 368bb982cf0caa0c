# Writes web/test/student_t_reference.json: R's pt and qt on a grid of
# degrees of freedom, t values and probabilities, each value with 17
# significant digits, for the page's Student t (web/student_t.js).
#
#   Rscript web/tools/student_t_reference.R [OUT]
#
# R's pt switches to a normal approximation above 4e5 degrees of freedom,
# so the grid stops below that.
args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args) > 0) args[[1]] else "web/test/student_t_reference.json"
df <- c(0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 7.25, 10, 17, 30, 64.5, 100, 1000, 12345.5, 1e5, 3e5)
t <- c(0, 1e-12, 1e-6, 1e-3, 0.05, 0.1, 0.3, 0.5, 0.8, 1, 1.3, 1.7, 2, 2.5, 3, 4, 5, 7, 10, 20, 50, 100,
       1e3, 1e5, 1e10, 1e50)
t <- c(-rev(t[-1]), t)
p <- c(1e-300, 1e-100, 1e-50, 1e-20, 1e-12, 1e-8, 1e-5, 1e-4, 0.001, 0.005, 0.01, 0.025, 0.05, 0.1,
       0.2, 0.25, 0.3, 0.4, 0.45, 0.49, 0.499, 0.5, 0.501, 0.55, 0.6, 0.7, 0.75, 0.8, 0.9, 0.95, 0.975,
       0.99, 0.995, 0.999, 0.9999, 1 - 1e-8, 1 - 1e-12)
num <- function(v) ifelse(is.infinite(v), ifelse(v > 0, "\"Infinity\"", "\"-Infinity\""),
                          sprintf("%.17g", v))
rows <- function(f, xs, name) {
  grid <- expand.grid(x = xs, df = df)
  value <- mapply(f, grid$x, grid$df)
  sprintf("  [%s, %s, %s]", num(grid$x), num(grid$df), num(value))
}
pt_rows <- rows(function(x, n) pt(x, n), t, "t")
qt_rows <- rows(function(x, n) qt(x, n), p, "p")
text <- c("{",
          sprintf("\"made_by\": \"web/tools/student_t_reference.R with %s\",", R.version.string),
          "\"pt\": [", paste(pt_rows, collapse = ",\n"), "],",
          "\"qt\": [", paste(qt_rows, collapse = ",\n"), "]",
          "}")
writeLines(text, out)

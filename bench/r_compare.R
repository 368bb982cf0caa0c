# The R package's fit of W1 (1,000,000 x 10, weights, 2 constraints) beside
# lm.wfit and beside the C interface's own fit of the same file
# (tools/fit_time), round after round in one run; prints the best time of
# each and the ratios.  Run by bench/r_compare.sh:
#   Rscript bench/r_compare.R DATA_FILE FIT_TIME ROUNDS
args <- commandArgs(trailingOnly = TRUE)
data_file <- args[1]
fit_time <- args[2]
rounds <- as.integer(args[3])
library(regfit)

p <- read_fitreport(data_file)
x <- p$x
y <- p$y
w <- p$w
frame <- data.frame(y = y, w = w, x[, -1])

elapsed <- function(expr) {
  gc()
  system.time(expr)[["elapsed"]]
}

times <- list(c_col = Inf, c_row = Inf, c_col_kept = Inf, c_row_kept = Inf, fit = Inf,
              call = Inf, lm_wfit = Inf, regfit = Inf, lm = Inf, model_matrix = Inf)
keep <- function(name, t) times[[name]] <<- min(times[[name]], t)
for (round in seq_len(rounds)) {
  out <- system2(fit_time, c(shQuote(data_file), "3"), stdout = TRUE)
  value <- function(key) as.numeric(sub(paste0("^", key, " "), "", grep(paste0("^", key, " "), out, value = TRUE)))
  keep("c_col", value("column-major"))
  keep("c_row", value("row-major"))
  keep("c_col_kept", value("column-major-kept-work"))
  keep("c_row_kept", value("row-major-kept-work"))
  for (i in 1:3) keep("fit", elapsed(fit <- regfit.fit(x, y, w, p$C, p$d)))
  keep("call", elapsed(.Call(regfit:::C_regfit_r_fit, x, c(nrow(x), ncol(x), nrow(p$C)), y, w,
                             p$C, p$d)))
  keep("lm_wfit", elapsed(lm.wfit(x, y, w)))
  keep("model_matrix", elapsed(model.matrix(y ~ . - w, frame)))
  constraints <- structure(p$C, dimnames = list(NULL, colnames(model.matrix(y ~ . - w, frame[1, ]))),
                           d = p$d)
  keep("regfit", elapsed(regfit(y ~ . - w, frame, weights = w, constraints = constraints)))
  keep("lm", elapsed(lm(y ~ . - w, frame, weights = w)))
}
stopifnot(identical(fit$sumw, value("sumw")), identical(fit$s2, value("s2")))

cat(sprintf("W1: %d x %d, %d constraints, best of %d rounds\n", nrow(x), ncol(x), nrow(p$C),
            rounds))
row <- function(what, t, vs = NULL, name = NULL)
  cat(sprintf("%-44s %7.3f s%s\n", what, t,
              if (is.null(vs)) "" else sprintf("   %5.2fx %s", t / vs, name)))
row("C interface, column-major (tools/fit_time)", times$c_col)
row("C interface, row-major (tools/fit_time)", times$c_row)
row("  column-major, workspace kept (fit_work)", times$c_col_kept)
row("  row-major, workspace kept (fit_work)", times$c_row_kept)
row("regfit.fit", times$fit, times$c_col_kept, "C interface, column-major, kept")
row("  of which the package's call (.Call)", times$call, times$c_col_kept,
    "C interface, column-major, kept")
row("lm.wfit (no constraints)", times$lm_wfit, times$fit, "regfit.fit")
row("model.matrix of the formula", times$model_matrix)
row("regfit (formula)", times$regfit, times$lm, "lm")
row("lm (formula, no constraints)", times$lm)
cat(sprintf(paste0("R-side overhead of regfit.fit: %.1f ms, %.0f%% of the C interface's fit of",
                   " the same column-major arrays in a kept workspace\n"),
            1000 * (times$fit - times$c_col_kept),
            100 * (times$fit - times$c_col_kept) / times$c_col_kept))

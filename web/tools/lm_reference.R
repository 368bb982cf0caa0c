# Writes web/test/lm_reference.json: R's lm on web/test/table_example.csv,
# response ~ dose + `log conc` with an intercept, the row with NA left out
# (na.omit): estimates, standard errors, t, p, 95% intervals and R², each
# with 17 significant digits, for the page's table of estimates.
#
#   Rscript web/tools/lm_reference.R [CSV] [OUT]
args <- commandArgs(trailingOnly = TRUE)
csv <- if (length(args) > 0) args[[1]] else "web/test/table_example.csv"
out <- if (length(args) > 1) args[[2]] else "web/test/lm_reference.json"
data <- read.csv(csv, check.names = FALSE)
fit <- lm(response ~ dose + `log conc`, data = data, na.action = na.omit)
s <- summary(fit)
ci <- confint(fit, level = 0.95)
num <- function(v) sprintf("%.17g", v)
row <- function(j) sprintf("  [%s, %s, %s, %s, %s, %s]", num(s$coefficients[j, 1]), num(s$coefficients[j, 2]),
                           num(s$coefficients[j, 3]), num(s$coefficients[j, 4]), num(ci[j, 1]), num(ci[j, 2]))
text <- c("{",
          sprintf("\"made_by\": \"web/tools/lm_reference.R with %s\",", R.version.string),
          "\"columns\": [\"estimate\", \"se\", \"t\", \"p\", \"low\", \"high\"],",
          "\"coefficients\": [", paste(sapply(seq_len(nrow(s$coefficients)), row), collapse = ",\n"), "],",
          sprintf("\"r_squared\": %s,", num(s$r.squared)),
          sprintf("\"df\": %s", num(fit$df.residual)),
          "}")
writeLines(text, out)

# Constraints on the coefficients, C %*% b = d: from a matrix whose columns
# are named like the coefficients, or from equations such as "x1 + x2 = 3".

# The constraints as list(C, d): C an nc x npr matrix with the coefficient
# names as its column names, d its nc values.  constraints is NULL, a
# character vector of equations, a numeric matrix (or a named numeric
# vector, one constraint), columns matched to the coefficients by name (or
# by position when unnamed and one for each coefficient); d is the values,
# by default attr(constraints, "d") (that name exactly: attr() would take
# "dim" for it), and zeros when that is absent too.
constraint_system <- function(constraints, d, names, call = sys.call(-1L)) {
  npr <- length(names)
  if (is.null(constraints) || length(constraints) == 0L && NROW(constraints) == 0L) {
    if (!is.null(d) && length(d) > 0L)
      stop_argument("'d' is given without constraints", call = call)
    return(list(C = matrix(0, 0L, npr, dimnames = list(NULL, names)), d = numeric()))
  }
  if (is.character(constraints)) {
    if (!is.null(d))
      stop_argument("'d' is given with constraints as equations, which hold their values",
                    call = call)
    system <- equations_system(constraints, names, call)
  } else {
    system <- matrix_system(constraints,
                            if (is.null(d)) attr(constraints, "d", exact = TRUE) else d,
                            names, call)
  }
  # Without parameters there is nothing to check: the library refuses the
  # count.
  if (npr == 0L) system else check_constraints(system, call)
}

# A numeric matrix (or named vector) of constraints, with its values d.
matrix_system <- function(C, d, names, call) {
  if (is.data.frame(C))
    C <- as.matrix(C)
  if (is.numeric(C) && is.null(dim(C)))
    C <- matrix(C, 1L, dimnames = list(NULL, names(C)))
  if (!is.matrix(C) || !(is.numeric(C) || is.logical(C)))
    stop_argument("'constraints' must be a numeric matrix or a character vector of ",
                  "equations, not ", class(C)[1L], call = call)
  nc <- nrow(C)
  full <- matrix(0, nc, length(names), dimnames = list(rownames(C), names))
  if (is.null(colnames(C))) {
    if (ncol(C) != length(names))
      stop_argument("the constraint matrix has ", ncol(C), " unnamed columns for ",
                    length(names), " coefficients: name its columns like the coefficients",
                    call = call)
    full[] <- C
  } else {
    unknown <- setdiff(colnames(C), names)
    if (length(unknown))
      stop_argument(unknown_names_message(unknown, names), call = call)
    if (anyDuplicated(colnames(C)))
      stop_argument("the constraint matrix names a coefficient twice: ",
                    colnames(C)[anyDuplicated(colnames(C))], call = call)
    full[, colnames(C)] <- C
  }
  if (is.null(d))
    d <- numeric(nc)
  if (!is.numeric(d) || length(d) != nc || !is.null(dim(d)) && length(dim(d)) > 1L &&
      min(dim(d)) > 1L)
    stop_argument("'d' must be a numeric vector of ", nc,
                  " values, one for each constraint", call = call)
  list(C = full, d = as.double(d))
}

unknown_names_message <- function(unknown, names) {
  paste0("unknown coefficient name", if (length(unknown) > 1L) "s", " ",
         paste0('"', unknown, '"', collapse = ", "), " in the constraints; ",
         "the coefficients are ", paste0('"', names, '"', collapse = ", "))
}

# Every coefficient and value finite (before the fit, so that a constraint
# that is not is named by its equation without a fit; the library's
# diagnosis would find it first too), and each constraint with a
# coefficient that is not zero.
check_constraints <- function(system, call) {
  C <- system$C
  storage.mode(C) <- "double"
  # The first constraint with a value that is not finite, its d before its
  # coefficients, as the diagnosis looks.
  bad <- cbind(!is.finite(system$d), !is.finite(C))
  q <- which(rowSums(bad) > 0L)[1L]
  if (!is.na(q)) {
    d <- system$d[q]
    if (!is.finite(d))
      stop_not_finite(paste0(constraint_label(C, q), " has the value ", d,
                             ": constraints must be finite"), "d", q, NA, d, call = call)
    j <- which(bad[q, -1L])[1L]
    stop_not_finite(paste0(constraint_label(C, q), " has the coefficient ", C[q, j], " for ",
                           colnames(C)[j], ": constraints must be finite"),
                    "C", q, j, C[q, j], call = call)
  }
  zero <- which(rowSums(C != 0) == 0L)
  if (length(zero))
    stop_argument(constraint_label(C, zero[1L]), " has no coefficient that is not zero",
                  call = call)
  list(C = C, d = system$d)
}

# Equations "a*name + ... = ..." as rows of C and values d, the equations
# the row names.
equations_system <- function(equations, names, call) {
  if (anyNA(equations))
    stop_argument("a constraint equation is NA", call = call)
  rows <- lapply(equations, parse_equation, names = names, call = call)
  C <- matrix(vapply(rows, `[[`, numeric(length(names)), "coefficients"),
              ncol = length(names), byrow = TRUE, dimnames = list(equations, names))
  list(C = C, d = vapply(rows, `[[`, 0, "value"))
}

# One equation: sums of terms on either side of one "=" (take_term).
# Result: list(coefficients, value), the names moved to the left and the
# numbers to the right.
parse_equation <- function(text, names, call) {
  fail <- function(...) stop_argument("constraint \"", text, "\": ", ..., call = call)
  coefficients <- setNames(numeric(length(names)), names)
  value <- 0
  side <- 1  # 1 left of "=", -1 right of it
  rest <- text
  repeat {
    term <- take_term(rest, names, fail)
    if (is.null(term$name)) value <- value - side * term$sign * term$number
    else coefficients[term$name] <- coefficients[term$name] + side * term$sign * term$number
    rest <- trim_left(term$rest)
    if (rest == "") break
    if (startsWith(rest, "=")) {
      if (side < 0) fail("more than one \"=\"")
      side <- -1
      rest <- substring(rest, 2L)
    } else if (!substr(rest, 1L, 1L) %in% c("+", "-")) {
      fail("\"+\", \"-\" or \"=\" expected before \"", rest, "\"")
    }
  }
  if (side > 0) fail("no \"=\"")
  list(coefficients = coefficients, value = value)
}

trim_left <- function(s) sub("^[ \t]+", "", s)

# The term at the start of s, after its signs: a coefficient name, a number,
# or a number and a name with "*" between them (either way round).
# Result: list(sign, number, name (NULL for a number alone), rest).
take_term <- function(s, names, fail) {
  signs <- regmatches(s, regexpr("^[-+ \t]*", s))
  sign <- if (lengths(regmatches(signs, gregexpr("-", signs))) %% 2L) -1 else 1
  s <- substring(s, nchar(signs) + 1L)
  if (s == "" || substr(s, 1L, 1L) %in% c("=", "*"))
    fail("a term is missing", if (nzchar(s)) paste0(" before \"", s, "\""))
  name <- take_name(s, names, fail)
  if (!is.null(name)) {
    number <- 1
    s <- trim_left(name$rest)
    if (startsWith(s, "*")) {
      number <- take_number(trim_left(substring(s, 2L)))
      if (is.null(number)) fail("a number must follow \"", name$name, " *\"")
      s <- number$rest
      number <- number$number
    }
    return(list(sign = sign, number = number, name = name$name, rest = s))
  }
  number <- take_number(s)
  if (is.null(number)) fail(unknown_names_message(word(s), names))
  s <- trim_left(number$rest)
  if (!startsWith(s, "*"))
    return(list(sign = sign, number = number$number, name = NULL, rest = s))
  s <- trim_left(substring(s, 2L))
  name <- take_name(s, names, fail)
  if (is.null(name))
    fail(if (nzchar(word(s))) unknown_names_message(word(s), names)
         else "a coefficient name must follow \"*\"")
  list(sign = sign, number = number$number, name = name$name, rest = name$rest)
}

# The coefficient name at the start of s: the longest that stands there
# followed by the end, a space or one of + - * =, or one in backquotes
# taken as it stands.  Result: list(name, rest), or NULL.
take_name <- function(s, names, fail) {
  if (startsWith(s, "`")) {
    close <- regexpr("`", substring(s, 2L), fixed = TRUE)
    if (close < 0L) fail("a backquote is not closed")
    name <- substr(s, 2L, close)
    if (!name %in% names) fail(unknown_names_message(name, names))
    return(list(name = name, rest = substring(s, close + 2L)))
  }
  follows <- substring(s, nchar(names) + 1L, nchar(names) + 1L)
  hits <- names[startsWith(s, names) & follows %in% c("", " ", "\t", "+", "-", "*", "=")]
  if (!length(hits)) return(NULL)
  name <- hits[which.max(nchar(hits))]
  list(name = name, rest = substring(s, nchar(name) + 1L))
}

# The decimal number at the start of s: list(number, rest), or NULL.
take_number <- function(s) {
  m <- regexpr("^([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?", s)
  if (m < 0L) return(NULL)
  list(number = as.numeric(regmatches(s, m)), rest = substring(s, attr(m, "match.length") + 1L))
}

# The word at the start of s, up to a space or one of + - * =, for messages.
word <- function(s) sub("^([^-+*= \t]*).*$", "\\1", s)

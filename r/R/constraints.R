# Constraints on the coefficients, C %*% b = d: from a matrix whose columns
# are named like the coefficients, or from equations such as "x1 + x2 = 3".

# The constraints as list(C, d): C an nc x npr matrix with the coefficient
# names as its column names, d its nc values.  constraints is NULL, a
# character vector of equations, a numeric matrix (or a named numeric
# vector, one constraint), columns matched to the coefficients by name (or
# by position when unnamed and one for each coefficient); d is the values,
# by default attr(constraints, "d"), and zeros when that is absent too.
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
    system <- matrix_system(constraints, if (is.null(d)) attr(constraints, "d") else d,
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

# Every coefficient and value finite, and each constraint with a coefficient
# that is not zero.
check_constraints <- function(system, call) {
  C <- system$C
  storage.mode(C) <- "double"
  label <- function(q) if (!is.null(rownames(C))) sprintf('%d ("%s")', q, rownames(C)[q])
                       else q
  bad <- which(!is.finite(C), arr.ind = TRUE)
  if (nrow(bad)) {
    q <- bad[which.min(bad[, 1L]), ]
    stop_argument("constraint ", label(q[[1L]]), " has the coefficient ", C[q[[1L]], q[[2L]]],
                  " for ", colnames(C)[q[[2L]]], ": constraints must be finite", call = call)
  }
  bad <- which(!is.finite(system$d))
  if (length(bad))
    stop_argument("constraint ", label(bad[1L]), " has the value ", system$d[bad[1L]],
                  ": constraints must be finite", call = call)
  zero <- which(rowSums(C != 0) == 0L)
  if (length(zero))
    stop_argument("constraint ", label(zero[1L]), " has no coefficient that is not zero",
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

# One equation: sums of terms on either side of one "=", each term a
# coefficient name, a number, or a number and a name with "*" between them
# (either way round), each with an optional sign.  A name is matched as the
# longest coefficient name that stands there followed by the end, a space or
# one of + - * =; a name in backquotes is taken as it stands.  Result:
# list(coefficients, value), the names moved to the left and the numbers to
# the right.
parse_equation <- function(text, names, call) {
  coefficients <- setNames(numeric(length(names)), names)
  value <- 0
  side <- 1  # 1 left of "=", -1 right of it
  sides <- 1L
  pos <- 1L
  n <- nchar(text)
  fail <- function(...) stop_argument("constraint \"", text, "\": ", ..., call = call)
  skip_space <- function() {
    while (pos <= n && substr(text, pos, pos) %in% c(" ", "\t")) pos <<- pos + 1L
  }
  peek <- function() if (pos <= n) substr(text, pos, pos) else ""
  read_name <- function() {
    rest <- substr(text, pos, n)
    if (startsWith(rest, "`")) {
      close <- regexpr("`", substr(rest, 2L, nchar(rest)), fixed = TRUE)
      if (close < 0L) fail("a backquote is not closed")
      name <- substr(rest, 2L, close)
      if (!name %in% names) fail(unknown_names_message(name, names))
      pos <<- pos + close + 1L
      return(name)
    }
    follows <- substring(rest, nchar(names) + 1L, nchar(names) + 1L)
    hits <- names[startsWith(rest, names) & follows %in% c("", " ", "\t", "+", "-", "*", "=")]
    if (!length(hits)) return(NULL)
    name <- hits[which.max(nchar(hits))]
    pos <<- pos + nchar(name)
    name
  }
  read_number <- function() {
    rest <- substr(text, pos, n)
    m <- regexpr("^([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?", rest)
    if (m < 0L) return(NULL)
    pos <<- pos + attr(m, "match.length")
    as.numeric(regmatches(rest, m))
  }
  word <- function() {
    rest <- substr(text, pos, n)
    sub("^([^-+*= \t]*).*$", "\\1", rest)
  }
  repeat {
    skip_space()
    sign <- 1
    while (peek() %in% c("+", "-")) {
      if (peek() == "-") sign <- -sign
      pos <- pos + 1L
      skip_space()
    }
    if (peek() %in% c("", "=", "*"))
      fail("a term is missing", if (pos <= n) paste0(" before \"", substr(text, pos, n), "\""))
    name <- read_name()
    number <- 1
    if (is.null(name)) {
      number <- read_number()
      if (is.null(number)) fail(unknown_names_message(word(), names))
      skip_space()
      if (peek() == "*") {
        pos <- pos + 1L
        skip_space()
        name <- read_name()
        if (is.null(name))
          fail(if (nzchar(word())) unknown_names_message(word(), names)
               else "a coefficient name must follow \"*\"")
      }
    } else {
      skip_space()
      if (peek() == "*") {
        pos <- pos + 1L
        skip_space()
        number <- read_number()
        if (is.null(number)) fail("a number must follow \"", name, " *\"")
      }
    }
    if (is.null(name)) value <- value - side * sign * number
    else coefficients[name] <- coefficients[name] + side * sign * number
    skip_space()
    ch <- peek()
    if (ch == "") break
    if (ch == "=") {
      sides <- sides + 1L
      if (sides > 2L) fail("more than one \"=\"")
      side <- -1
      pos <- pos + 1L
    } else if (!ch %in% c("+", "-")) {
      fail("\"+\", \"-\" or \"=\" expected before \"", substr(text, pos, n), "\"")
    }
  }
  if (sides < 2L) fail("no \"=\"")
  list(coefficients = coefficients, value = value)
}

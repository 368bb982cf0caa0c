# Comparing doubles to the last bit: each as the 16 hex digits of its 64
# bits, most significant first, whatever the machine's byte order; every
# NaN (NA included) as "nan", its sign and payload being the machine's.

hex_of <- function(v) {
  vapply(as.double(v), function(x) {
    if (is.na(x)) "nan" else paste(as.character(writeBin(x, raw(), size = 8L, endian = "big")),
                                   collapse = "")
  }, "", USE.NAMES = FALSE)
}

double_of_hex <- function(h) {
  vapply(h, function(x) {
    if (x == "nan") return(NaN)
    bytes <- as.raw(strtoi(substring(x, seq(1L, 15L, 2L), seq(2L, 16L, 2L)), 16L))
    readBin(bytes, "double", size = 8L, endian = "big")
  }, 0, USE.NAMES = FALSE)
}

# Passes when the named hex strings got equal those of expected, name for
# name; the failure names the first values that differ.
expect_same_bits <- function(got, expected) {
  missing <- setdiff(names(expected), names(got))
  differ <- names(expected)[names(expected) %in% names(got) &
                              got[names(expected)] != expected]
  shown <- head(c(missing, differ), 5L)
  expect(length(missing) == 0L && length(differ) == 0L,
         sprintf("%d of %d values differ from the library's; first: %s", length(missing) +
                 length(differ), length(expected),
                 paste0(shown, " ", got[shown], " (library: ", expected[shown], ")",
                        collapse = ", ")))
  invisible(got)
}

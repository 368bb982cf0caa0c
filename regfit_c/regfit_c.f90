! regfit_c: the C interface of regfit for Fortran, through iso_c_binding.
!
! The constants of regfit_c.h, its two types, an interface for each of its
! functions (the accumulators' among them), and regfit_string, which turns the C strings of regfit_version
! and regfit_strerror into Fortran ones.  Compile this file with the program
! (gfortran -c regfit_c.f90 makes the module regfit_c.mod for the compiler at
! hand) and link with -lregfit_c.  regfit_c.h and regfit_c(3) document every
! function, argument and result code; here:
!
!   - Fortran arrays are column-major: pass REGFIT_COL_MAJOR with the first
!     extent as the leading dimension (x(npt, npr): ldx = npt), or
!     REGFIT_ROW_MAJOR for a transposed array, x(npr, npt) with ldx = npr.
!   - Every array is passed as its first element or whole (assumed size);
!     w, c and d are optional: leave w out for unit weights, c and d when
!     nc = 0 (an absent argument is a null pointer, as Fortran 2018 and
!     gfortran pass it).
!   - resid must not be y itself here, unlike in C: Fortran forbids an
!     intent(in) and an intent(out) argument that overlap.
!   - regfit_fit_work takes its workspace as a c_ptr: c_null_ptr asks for
!     its size in bytes, and c_loc of an array of at least that many bytes
!     (real(c_double) is aligned enough) passes it.
!   - var of regfit_predict is optional: leave it out for the predicted
!     values alone.
!   - regfit_statistics fills stats(0:REGFIT_NSTATS - 1), so that the
!     indices REGFIT_STAT_* are those of C.
!   - regfit_diagnose gives the rows and columns of what it found counted
!     from 0, as C counts them: add 1 for Fortran's.
!   - Strings for regfit_read_problem end with c_null_char.
!   - An accumulator (regfit_acc_*) is a type(c_ptr): regfit_acc_new and
!     regfit_acc_load set it, every other call takes it by value, and
!     regfit_acc_free releases it.  first_row and the row counts are
!     integer(c_int64_t) (pass 0_c_int64_t, or int(k, c_int64_t)), the
!     rows in them counted from 0 as in C; the sizes of regfit_acc_save and
!     regfit_acc_load are integer(c_size_t), and the bytes an array of
!     integer(c_signed_char), C's unsigned char bit for bit.  Leave bytes
!     out of regfit_acc_save to ask for the size.
!   - regfit_acc_totals fills totals(0:REGFIT_NTOTALS - 1), indexed by
!     REGFIT_TOTAL_*, and regfit_acc_finish stats(0:REGFIT_NSTATS - 1).
!   - REGFIT_ACC_MAX_BYTES is integer(c_int64_t): 2^31 is beyond a 32-bit
!     machine's integer(c_size_t), which Fortran makes signed.
module regfit_c
  use, intrinsic :: iso_c_binding, only: c_int, c_int64_t, c_double, c_char, c_signed_char, &
                                          c_ptr, c_size_t, c_null_char, c_associated, &
                                          c_f_pointer
  implicit none
  private :: c_int, c_int64_t, c_double, c_char, c_signed_char, c_ptr, c_size_t, c_null_char, &
             c_associated, c_f_pointer

  integer(c_int), parameter :: REGFIT_C_VERSION_MAJOR = 1
  integer(c_int), parameter :: REGFIT_C_VERSION_MINOR = 2
  integer(c_int), parameter :: REGFIT_C_VERSION_PATCH = 0

  integer(c_int), parameter :: REGFIT_ROW_MAJOR = 101
  integer(c_int), parameter :: REGFIT_COL_MAJOR = 102

  integer(c_int), parameter :: REGFIT_UNCONSTRAINED = 0
  integer(c_int), parameter :: REGFIT_CONSTRAINED = 1

  integer(c_int), parameter :: REGFIT_OK = 0
  integer(c_int), parameter :: REGFIT_SINGULAR = 1
  integer(c_int), parameter :: REGFIT_NEGATIVE_NC = 2
  integer(c_int), parameter :: REGFIT_NONPOSITIVE_NPR = 3
  integer(c_int), parameter :: REGFIT_TOO_FEW_OBSERVATIONS = 4
  integer(c_int), parameter :: REGFIT_TOO_MANY_CONSTRAINTS = 5
  integer(c_int), parameter :: REGFIT_BAD_LAYOUT = 6
  integer(c_int), parameter :: REGFIT_BAD_LEADING_DIMENSION = 7
  integer(c_int), parameter :: REGFIT_BAD_ARGUMENT = 8
  integer(c_int), parameter :: REGFIT_NULL_ARRAY = 9
  integer(c_int), parameter :: REGFIT_TOO_LARGE = 10
  integer(c_int), parameter :: REGFIT_NO_MEMORY = 11
  integer(c_int), parameter :: REGFIT_CANNOT_OPEN = 12
  integer(c_int), parameter :: REGFIT_BAD_FILE = 13
  integer(c_int), parameter :: REGFIT_NOT_FINITE = 14
  integer(c_int), parameter :: REGFIT_DEPENDENT_COLUMN = 15
  integer(c_int), parameter :: REGFIT_DEPENDENT_CONSTRAINT = 16
  integer(c_int), parameter :: REGFIT_CONSTRAINT_NOT_MET = 17
  integer(c_int), parameter :: REGFIT_ARITHMETIC_OVERFLOW = 18
  integer(c_int), parameter :: REGFIT_BAD_EQUATION = 19
  integer(c_int), parameter :: REGFIT_OUT_OF_ORDER = 20
  integer(c_int), parameter :: REGFIT_MISMATCH = 21
  integer(c_int), parameter :: REGFIT_BAD_BYTES = 22

  integer(c_int), parameter :: REGFIT_SUMS_ORDERED = 0
  integer(c_int), parameter :: REGFIT_SUMS_EXACT = 1

  integer(c_int), parameter :: REGFIT_TOTAL_SUMW = 0
  integer(c_int), parameter :: REGFIT_TOTAL_WY = 1
  integer(c_int), parameter :: REGFIT_TOTAL_SS = 2
  integer(c_int), parameter :: REGFIT_TOTAL_RSS = 3
  integer(c_int), parameter :: REGFIT_TOTAL_RES_SUMW = 4
  integer(c_int), parameter :: REGFIT_TOTAL_CTSS = 5
  integer(c_int), parameter :: REGFIT_NTOTALS = 6

  integer(c_int), parameter :: REGFIT_ACC_MAX_NPR = 2048
  integer(c_int), parameter :: REGFIT_ACC_MAX_EXACT_NPR = 256
  integer(c_int64_t), parameter :: REGFIT_ACC_MAX_BYTES = 2147483648_c_int64_t

  integer(c_int), parameter :: REGFIT_ARG_X = 1
  integer(c_int), parameter :: REGFIT_ARG_Y = 2
  integer(c_int), parameter :: REGFIT_ARG_W = 3
  integer(c_int), parameter :: REGFIT_ARG_C = 4
  integer(c_int), parameter :: REGFIT_ARG_D = 5

  integer(c_int), parameter :: REGFIT_STAT_SS = 0
  integer(c_int), parameter :: REGFIT_STAT_RSQ = 1
  integer(c_int), parameter :: REGFIT_STAT_REG_MS = 2
  integer(c_int), parameter :: REGFIT_STAT_F = 3
  integer(c_int), parameter :: REGFIT_STAT_RES_MS = 4
  integer(c_int), parameter :: REGFIT_STAT_RES_STDEV = 5
  integer(c_int), parameter :: REGFIT_NSTATS = 6

  ! A problem as regfit_read_problem returns it: its arrays (row-major, C's
  ! storage) reached with c_f_pointer, and released by regfit_free_problem.
  type, bind(c) :: regfit_problem
    integer(c_int) :: npt, npr, nc
    type(c_ptr) :: w, y, x, c, d
    real(c_double) :: ss
    integer(c_int) :: data_left
  end type regfit_problem

  ! What regfit_diagnose (or regfit_acc_solve) found in the results of a
  ! fit, and where (rows and columns from 0; the row an observation's index
  ! among all of them, which an accumulator counts in 64 bits).
  type, bind(c) :: regfit_diagnosis
    integer(c_int) :: code, factored, argument
    integer(c_int64_t) :: row
    integer(c_int) :: column
    real(c_double) :: value, bound
  end type regfit_diagnosis

  interface
    function regfit_version() bind(c, name="regfit_version") result(version)
      import :: c_ptr
      type(c_ptr) :: version
    end function regfit_version

    function regfit_strerror(code) bind(c, name="regfit_strerror") result(sentence)
      import :: c_int, c_ptr
      integer(c_int), value :: code
      type(c_ptr) :: sentence
    end function regfit_strerror

    function regfit_fit(layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, par, a, lda, resid, &
                        s2, sumw) bind(c, name="regfit_fit") result(code)
      import :: c_int, c_double
      integer(c_int), value :: layout, npt, npr, nc, ldx, ldc, lda
      real(c_double), intent(in) :: x(*), y(*)
      real(c_double), intent(in), optional :: w(*), c(*), d(*)
      real(c_double), intent(out) :: par(*), a(*), resid(*), s2, sumw
      integer(c_int) :: code
    end function regfit_fit

    function regfit_fit_work(layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, par, a, lda, resid, &
                             s2, sumw, work, work_bytes) bind(c, name="regfit_fit_work") &
        result(code)
      import :: c_int, c_double, c_ptr, c_size_t
      integer(c_int), value :: layout, npt, npr, nc, ldx, ldc, lda
      real(c_double), intent(in) :: x(*), y(*)
      real(c_double), intent(in), optional :: w(*), c(*), d(*)
      real(c_double), intent(out) :: par(*), a(*), resid(*), s2, sumw
      type(c_ptr), value :: work
      integer(c_size_t), intent(inout) :: work_bytes
      integer(c_int) :: code
    end function regfit_fit_work

    function regfit_diagnose(layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, par, a, lda, s2, &
                             sumw, diagnosis) bind(c, name="regfit_diagnose") result(code)
      import :: c_int, c_double, regfit_diagnosis
      integer(c_int), value :: layout, npt, npr, nc, ldx, ldc, lda
      real(c_double), intent(in) :: x(*), y(*)
      real(c_double), intent(in), optional :: w(*), c(*), d(*)
      real(c_double), intent(in) :: par(*), a(*)
      real(c_double), value :: s2, sumw
      type(regfit_diagnosis), intent(out) :: diagnosis
      integer(c_int) :: code
    end function regfit_diagnose

    function regfit_predict(layout, m, npr, nc, kind, x, ldx, par, a, lda, s2, yhat, var) &
        bind(c, name="regfit_predict") result(code)
      import :: c_int, c_double
      integer(c_int), value :: layout, m, npr, nc, kind, ldx, lda
      real(c_double), intent(in) :: x(*), par(*), a(*)
      real(c_double), value :: s2
      real(c_double), intent(out) :: yhat(*)
      real(c_double), intent(out), optional :: var(*)
      integer(c_int) :: code
    end function regfit_predict

    function regfit_covariance(npr, nc, kind, par, a, lda, s2, cov, ldcov) &
        bind(c, name="regfit_covariance") result(code)
      import :: c_int, c_double
      integer(c_int), value :: npr, nc, kind, lda, ldcov
      real(c_double), intent(in) :: par(*), a(*)
      real(c_double), value :: s2
      real(c_double), intent(out) :: cov(*)
      integer(c_int) :: code
    end function regfit_covariance

    function regfit_fixed_parameters(npr, nc, par, a, lda, fixed) &
        bind(c, name="regfit_fixed_parameters") result(code)
      import :: c_int, c_double
      integer(c_int), value :: npr, nc, lda
      real(c_double), intent(in) :: par(*), a(*)
      integer(c_int), intent(out) :: fixed(*)
      integer(c_int) :: code
    end function regfit_fixed_parameters

    function regfit_statistics(npt, npr, y, w, s2, sumw, stats) &
        bind(c, name="regfit_statistics") result(code)
      import :: c_int, c_double
      integer(c_int), value :: npt, npr
      real(c_double), intent(in) :: y(*)
      real(c_double), intent(in), optional :: w(*)
      real(c_double), value :: s2, sumw
      real(c_double), intent(out) :: stats(0:*)
      integer(c_int) :: code
    end function regfit_statistics

    function regfit_report_is_result(npt, npr, estimates, estimate_var, stats, resid, fitted, &
                                     var, is_result) bind(c, name="regfit_report_is_result") &
        result(code)
      import :: c_int, c_double
      integer(c_int), value :: npt, npr
      real(c_double), intent(in) :: estimates(*), estimate_var(*), stats(0:*)
      real(c_double), intent(in) :: resid(*), fitted(*), var(*)
      integer(c_int), intent(out) :: is_result
      integer(c_int) :: code
    end function regfit_report_is_result

    function regfit_read_problem(path, problem, message, message_size) &
        bind(c, name="regfit_read_problem") result(code)
      import :: c_int, c_char, c_size_t, regfit_problem
      character(kind=c_char), intent(in) :: path(*)
      type(regfit_problem), intent(out) :: problem
      character(kind=c_char), intent(out), optional :: message(*)
      integer(c_size_t), value :: message_size
      integer(c_int) :: code
    end function regfit_read_problem

    function regfit_read_problem_text(text, len, problem, message, message_size) &
        bind(c, name="regfit_read_problem_text") result(code)
      import :: c_int, c_char, c_size_t, regfit_problem
      character(kind=c_char), intent(in) :: text(*)
      integer(c_size_t), value :: len
      type(regfit_problem), intent(out) :: problem
      character(kind=c_char), intent(out), optional :: message(*)
      integer(c_size_t), value :: message_size
      integer(c_int) :: code
    end function regfit_read_problem_text

    function regfit_parse_constraint(text, npr, names, c, d, message, message_size) &
        bind(c, name="regfit_parse_constraint") result(code)
      import :: c_int, c_double, c_char, c_ptr, c_size_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int), value :: npr
      type(c_ptr), intent(in) :: names(*)
      real(c_double), intent(out) :: c(*), d
      character(kind=c_char), intent(out), optional :: message(*)
      integer(c_size_t), value :: message_size
      integer(c_int) :: code
    end function regfit_parse_constraint

    subroutine regfit_free_problem(problem) bind(c, name="regfit_free_problem")
      import :: regfit_problem
      type(regfit_problem), intent(inout) :: problem
    end subroutine regfit_free_problem

    function regfit_acc_new(sums, npr, acc) bind(c, name="regfit_acc_new") result(code)
      import :: c_int, c_ptr
      integer(c_int), value :: sums, npr
      type(c_ptr), intent(out) :: acc
      integer(c_int) :: code
    end function regfit_acc_new

    subroutine regfit_acc_free(acc) bind(c, name="regfit_acc_free")
      import :: c_ptr
      type(c_ptr), value :: acc
    end subroutine regfit_acc_free

    function regfit_acc_add(acc, first_row, layout, m, x, ldx, y, w) &
        bind(c, name="regfit_acc_add") result(code)
      import :: c_int, c_int64_t, c_double, c_ptr
      type(c_ptr), value :: acc
      integer(c_int64_t), value :: first_row
      integer(c_int), value :: layout, m, ldx
      real(c_double), intent(in) :: x(*), y(*)
      real(c_double), intent(in), optional :: w(*)
      integer(c_int) :: code
    end function regfit_acc_add

    function regfit_acc_merge(acc, from) bind(c, name="regfit_acc_merge") result(code)
      import :: c_int, c_ptr
      type(c_ptr), value :: acc, from
      integer(c_int) :: code
    end function regfit_acc_merge

    function regfit_acc_info(acc, sums, npr, rows, residual_rows) &
        bind(c, name="regfit_acc_info") result(code)
      import :: c_int, c_int64_t, c_ptr
      type(c_ptr), value :: acc
      integer(c_int), intent(out) :: sums, npr
      integer(c_int64_t), intent(out) :: rows, residual_rows
      integer(c_int) :: code
    end function regfit_acc_info

    function regfit_acc_solve(acc, layout, nc, c, ldc, d, par, a, lda, diagnosis) &
        bind(c, name="regfit_acc_solve") result(code)
      import :: c_int, c_double, c_ptr, regfit_diagnosis
      type(c_ptr), value :: acc
      integer(c_int), value :: layout, nc, ldc, lda
      real(c_double), intent(in), optional :: c(*), d(*)
      real(c_double), intent(out) :: par(*), a(*)
      type(regfit_diagnosis), intent(out), optional :: diagnosis
      integer(c_int) :: code
    end function regfit_acc_solve

    function regfit_acc_add_residuals(acc, first_row, layout, m, x, ldx, y, w, par, centre, &
                                      resid) bind(c, name="regfit_acc_add_residuals") &
        result(code)
      import :: c_int, c_int64_t, c_double, c_ptr
      type(c_ptr), value :: acc
      integer(c_int64_t), value :: first_row
      integer(c_int), value :: layout, m, ldx
      real(c_double), intent(in) :: x(*), y(*)
      real(c_double), intent(in), optional :: w(*)
      real(c_double), intent(in) :: par(*)
      real(c_double), value :: centre
      real(c_double), intent(out), optional :: resid(*)
      integer(c_int) :: code
    end function regfit_acc_add_residuals

    function regfit_acc_totals(acc, totals) bind(c, name="regfit_acc_totals") result(code)
      import :: c_int, c_double, c_ptr
      type(c_ptr), value :: acc
      real(c_double), intent(out) :: totals(0:*)
      integer(c_int) :: code
    end function regfit_acc_totals

    function regfit_acc_finish(acc, nc, s2, sumw, stats) bind(c, name="regfit_acc_finish") &
        result(code)
      import :: c_int, c_double, c_ptr
      type(c_ptr), value :: acc
      integer(c_int), value :: nc
      real(c_double), intent(out) :: s2, sumw
      real(c_double), intent(out), optional :: stats(0:*)
      integer(c_int) :: code
    end function regfit_acc_finish

    function regfit_acc_save(acc, bytes, size) bind(c, name="regfit_acc_save") result(code)
      import :: c_int, c_signed_char, c_size_t, c_ptr
      type(c_ptr), value :: acc
      integer(c_signed_char), intent(out), optional :: bytes(*)
      integer(c_size_t), intent(inout) :: size
      integer(c_int) :: code
    end function regfit_acc_save

    function regfit_acc_load(bytes, size, acc) bind(c, name="regfit_acc_load") result(code)
      import :: c_int, c_signed_char, c_size_t, c_ptr
      integer(c_signed_char), intent(in) :: bytes(*)
      integer(c_size_t), value :: size
      type(c_ptr), intent(out) :: acc
      integer(c_int) :: code
    end function regfit_acc_load
  end interface

contains

  ! The C string at p (regfit_version, regfit_strerror) as a Fortran string;
  ! "" for a null pointer.
  function regfit_string(p) result(s)
    type(c_ptr), intent(in) :: p
    character(len=:), allocatable :: s
    character(kind=c_char), pointer :: chars(:)
    integer :: n
    if (.not. c_associated(p)) then
      s = ""
      return
    end if
    call c_f_pointer(p, chars, [huge(0)])
    n = 0
    do while (chars(n + 1) /= c_null_char)
      n = n + 1
    end do
    allocate(character(len=n) :: s)
    s = transfer(chars(1:n), s)
  end function regfit_string

end module regfit_c

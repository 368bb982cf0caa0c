! The Fortran module against the C++ library's golden values and the C
! library: every figure of tests/bindings/golden/example-line-constrained.hex
! (examples/line-constrained.dat's problem) through its interfaces, unit
! weights left out and the rows to predict at passed transposed
! (REGFIT_ROW_MAJOR); column-major predictions give the same bits; the fit
! in a workspace of the program's (regfit_fit_work: the query, then the fit)
! gives regfit_fit's; regfit_predict without var gives the values it gives
! with var; the problem type reads a data file's ss where C puts it
! (regfit_statistics' ss of the same data) and its data_left after it;
! regfit_report_is_result calls the line's report a result; a design whose
! third column is the sum of the first two (tests/cli/sum-of-two-columns.in)
! is REGFIT_DEPENDENT_COLUMN, and regfit_diagnose names its column (2, from
! 0) with a pivot within its bound; regfit_string turns regfit_version's and
! regfit_strerror's strings into Fortran ones.
! The accumulators: ordered sums over two chunks of the rows, one
! column-major and one row-major, give regfit_fit's bits and
! regfit_statistics' figures, their totals where REGFIT_TOTAL_* puts them,
! and refuse a chunk given twice and a merge; exact sums over the chunks in
! the other order, in two accumulators (one saved to bytes and loaded back)
! merged, give the bits of one that took every row at once, and, the sums of
! this problem's whole-number products being exact in any order, regfit_fit's
! estimates, factors and residuals; damaged bytes are refused; and a
! value that is not finite is named by its row beyond the range of int.
! Run in the source tree; prints one line (and a line for each figure not
! in the golden file), exit status 1 on any difference.
program check_f90
  use, intrinsic :: iso_c_binding, only: c_int, c_double, c_int64_t, c_size_t, c_ptr, &
                                          c_null_ptr, c_loc, c_null_char, c_f_pointer, &
                                          c_signed_char, c_associated
  use, intrinsic :: ieee_arithmetic, only: ieee_value, ieee_quiet_nan
  use regfit_c
  implicit none
  integer(c_int), parameter :: npt = 4, npr = 2, nc = 1, n = npr + nc
  real(c_double), parameter :: x(npt, npr) = reshape([1, 1, 1, 1, 0, 1, 2, 3], [npt, npr])
  real(c_double), parameter :: y(npt) = [1, 3, 4, 8]
  real(c_double), parameter :: c(nc, npr) = reshape([1, 1], [nc, npr])
  real(c_double), parameter :: d(nc) = [3]
  real(c_double), parameter :: xs(npt, 3) = reshape([1.0_c_double, 1.0_c_double, 1.0_c_double, &
      1.0_c_double, 0.1_c_double, 0.2_c_double, 0.3_c_double, 0.7_c_double, 1.1_c_double, &
      1.2_c_double, 1.3_c_double, 1.7_c_double], [npt, 3])
  real(c_double) :: spar(3), sa(3, 3), sresid(npt), ss2, ssumw
  type(regfit_diagnosis) :: diagnosis
  real(c_double) :: par(n), a(n, n), resid(npt), s2, sumw
  real(c_double) :: wpar(n), wa(n, n), wresid(npt), ws2, wsumw
  real(c_double) :: yhat(npt), var(npt), values(npt), stats(0:REGFIT_NSTATS - 1)
  real(c_double) :: unit(npr, npr), b(npr), b_var(npr)
  real(c_double) :: xt(npr, npt), rows(npt, 2), rows_var(npt, 2), cov(npr, npr, 2)
  real(c_double), allocatable, target :: work(:)
  integer(c_size_t) :: bytes
  type(regfit_problem) :: problem
  real(c_double), pointer :: py(:), pw(:)
  integer(c_int) :: is_result
  logical :: same
  character(len=16) :: version
  integer(c_int), parameter :: kinds(2) = [REGFIT_UNCONSTRAINED, REGFIT_CONSTRAINED]
  integer :: i, j, k, m
  ! The accumulators: ordered (o), exact in one accumulator (e) and merged
  ! (g); far, the first row of a chunk beyond the range of int.
  integer(c_int64_t), parameter :: far = 3000000000_c_int64_t
  type(c_ptr) :: acc, acc2, acc3
  real(c_double) :: xv(npt, npr), yv(npt), centre, totals(0:REGFIT_NTOTALS - 1)
  real(c_double) :: opar(n), oa(n, n), oresid(npt), os2, osumw, ostats(0:REGFIT_NSTATS - 1)
  real(c_double) :: epar(n), ea(n, n), eresid(npt), es2, esumw, estats(0:REGFIT_NSTATS - 1)
  real(c_double) :: gpar(n), ga(n, n), gresid(npt), gs2, gsumw, gstats(0:REGFIT_NSTATS - 1)
  integer(c_signed_char), allocatable :: saved(:)
  integer(c_size_t) :: saved_size, queried_size
  integer(c_int) :: code, sums, width
  integer(c_int64_t) :: added, residual_added

  call check(regfit_fit(REGFIT_COL_MAJOR, npt, npr, nc, x, npt, y, c=c, ldc=nc, d=d, par=par, &
                        a=a, lda=n, resid=resid, s2=s2, sumw=sumw), "regfit_fit")
  bytes = 0
  call check(regfit_fit_work(REGFIT_COL_MAJOR, npt, npr, nc, x, npt, y, c=c, ldc=nc, d=d, &
                             par=wpar, a=wa, lda=n, resid=wresid, s2=ws2, sumw=wsumw, &
                             work=c_null_ptr, work_bytes=bytes), "regfit_fit_work (query)")
  allocate(work((bytes + 7) / 8))
  call check(regfit_fit_work(REGFIT_COL_MAJOR, npt, npr, nc, x, npt, y, c=c, ldc=nc, d=d, &
                             par=wpar, a=wa, lda=n, resid=wresid, s2=ws2, sumw=wsumw, &
                             work=c_loc(work), work_bytes=bytes), "regfit_fit_work")
  deallocate(work)
  same = bits_equal(par, wpar) .and. bits_equal(resid, wresid) .and. &
         bits_equal([s2, sumw], [ws2, wsumw]) .and. bits_equal(reshape(a, [n * n]), &
                                                               reshape(wa, [n * n]))

  call check(regfit_predict(REGFIT_COL_MAJOR, npt, npr, nc, REGFIT_CONSTRAINED, x, npt, par, a, &
                            n, s2, yhat, var), "regfit_predict")
  call check(regfit_predict(REGFIT_COL_MAJOR, npt, npr, nc, REGFIT_CONSTRAINED, x, npt, par, a, &
                            n, s2, values), "regfit_predict (values)")
  same = same .and. bits_equal(yhat, values)

  call check(regfit_read_problem("examples/line-constrained.dat" // c_null_char, problem, &
                                 message_size=0_c_size_t), "regfit_read_problem")
  call c_f_pointer(problem%y, py, [problem%npt])
  call c_f_pointer(problem%w, pw, [problem%npt])
  call check(regfit_statistics(problem%npt, problem%npr, py, pw, s2, sumw, stats), &
             "regfit_statistics")
  same = same .and. bits_equal([problem%ss], [stats(REGFIT_STAT_SS)]) .and. &
         problem%data_left == 0
  call regfit_free_problem(problem)

  unit = 0
  do j = 1, npr
    unit(j, j) = 1
  end do
  call check(regfit_predict(REGFIT_COL_MAJOR, npr, npr, nc, REGFIT_UNCONSTRAINED, unit, npr, &
                            par, a, n, s2, b, b_var), "regfit_predict (unit vectors)")
  call check(regfit_predict(REGFIT_COL_MAJOR, npt, npr, nc, REGFIT_UNCONSTRAINED, x, npt, par, &
                            a, n, s2, yhat, var), "regfit_predict (rows)")
  call check(regfit_statistics(npt, npr, y, s2=s2, sumw=sumw, stats=stats), "regfit_statistics")
  call check(regfit_report_is_result(npt, npr, b, b_var, stats, resid, yhat, var, is_result), &
             "regfit_report_is_result")
  same = same .and. is_result == 1

  ! The golden figures: the fit and the statistics above (unit weights, w
  ! left out), and the covariances and predictions of either kind.
  xt = transpose(x)
  do m = 1, 2
    call check(regfit_covariance(npr, nc, kinds(m), par, a, n, s2, cov(:, :, m), npr), &
               "regfit_covariance")
    call check(regfit_predict(REGFIT_ROW_MAJOR, npt, npr, nc, kinds(m), xt, npr, par, a, n, &
                              s2, rows(:, m), rows_var(:, m)), "regfit_predict (row-major)")
    same = same .and. bits_equal(rows(:, m), yhat)
  end do
  same = same .and. bits_equal(rows_var(:, 1), var)
  do j = 1, npr
    call expect(indexed('estimate', j), par(j))
  end do
  call expect('multiplier[0]', par(npr + 1))
  call expect('s2', s2)
  call expect('sumw', sumw)
  do j = 1, npr
    call expect(indexed('se', j), sqrt(cov(j, j, 1)))
  end do
  do j = 1, npr
    call expect(indexed('se_constrained', j), sqrt(merge(0.0_c_double, cov(j, j, 2), &
                                                         cov(j, j, 2) <= 0)))
  end do
  ! C's cov[i][j] is cov(j, i) here; i and j from 1.
  do i = 1, npr
    do j = 1, npr
      call expect(indexed(indexed('cov', i), j), cov(j, i, 1))
      call expect(indexed(indexed('cov_constrained', i), j), cov(j, i, 2))
    end do
  end do
  call expect('ss', stats(REGFIT_STAT_SS))
  call expect('rsq', stats(REGFIT_STAT_RSQ))
  call expect('reg_ms', stats(REGFIT_STAT_REG_MS))
  call expect('f', stats(REGFIT_STAT_F))
  call expect('res_ms', stats(REGFIT_STAT_RES_MS))
  call expect('res_stdev', stats(REGFIT_STAT_RES_STDEV))
  do k = 1, npt
    call expect(indexed('resid', k), resid(k))
    call expect(indexed('fitted', k), rows(k, 1))
    call expect(indexed('var', k), rows_var(k, 1))
    call expect(indexed('var_constrained', k), rows_var(k, 2))
  end do

  ! Ordered sums: rows 1 and 2 column-major (x from its first element,
  ! leading dimension npt), rows 3 and 4 row-major (xt from its third
  ! column, leading dimension npr), both passes; stats above is
  ! regfit_statistics' with unit weights.
  xv = x
  call check(regfit_acc_new(REGFIT_SUMS_ORDERED, npr, acc), "regfit_acc_new (ordered)")
  call check(regfit_acc_add(acc, 0_c_int64_t, REGFIT_COL_MAJOR, 2, xv(1, 1), npt, y(1:2)), &
             "regfit_acc_add (ordered, rows 1 and 2)")
  call check(regfit_acc_add(acc, 2_c_int64_t, REGFIT_ROW_MAJOR, 2, xt(1, 3), npr, y(3:4)), &
             "regfit_acc_add (ordered, rows 3 and 4)")
  ! The first chunk again, and a merge: ordered sums refuse both.
  code = regfit_acc_add(acc, 0_c_int64_t, REGFIT_COL_MAJOR, 2, xv(1, 1), npt, y(1:2))
  if (code /= REGFIT_OUT_OF_ORDER) same = .false.
  code = regfit_acc_merge(acc, acc)
  if (code /= REGFIT_OUT_OF_ORDER) same = .false.
  call check(regfit_acc_info(acc, sums, width, added, residual_added), "regfit_acc_info")
  same = same .and. sums == REGFIT_SUMS_ORDERED .and. width == npr .and. added == npt .and. &
         residual_added == 0
  call check(regfit_acc_solve(acc, REGFIT_COL_MAJOR, nc, c, nc, d, opar, oa, n, diagnosis), &
             "regfit_acc_solve (ordered)")
  same = same .and. diagnosis%code == REGFIT_OK .and. diagnosis%factored == 1 .and. &
         diagnosis%argument == 0 .and. diagnosis%row == -1 .and. diagnosis%column == -1
  call check(regfit_acc_totals(acc, totals), "regfit_acc_totals")
  centre = totals(REGFIT_TOTAL_WY) / totals(REGFIT_TOTAL_SUMW)
  call check(regfit_acc_add_residuals(acc, 0_c_int64_t, REGFIT_COL_MAJOR, 2, xv(1, 1), npt, &
                                      y(1:2), par=opar, centre=centre, resid=oresid(1:2)), &
             "regfit_acc_add_residuals (ordered, rows 1 and 2)")
  call check(regfit_acc_add_residuals(acc, 2_c_int64_t, REGFIT_ROW_MAJOR, 2, xt(1, 3), npr, &
                                      y(3:4), par=opar, centre=centre, resid=oresid(3:4)), &
             "regfit_acc_add_residuals (ordered, rows 3 and 4)")
  call check(regfit_acc_finish(acc, nc, os2, osumw, ostats), "regfit_acc_finish (ordered)")
  same = same .and. bits_equal(opar, par) .and. bits_equal(reshape(oa, [n * n]), &
                                                           reshape(a, [n * n])) .and. &
         bits_equal(oresid, resid) .and. bits_equal([os2, osumw], [s2, sumw]) .and. &
         bits_equal(ostats, stats)
  ! The totals of y = 1, 3, 4, 8 with unit weights, each exact: the mean 4,
  ! ss 90, the squares about the mean 9 + 1 + 0 + 16; and the residual sum
  ! of squares, of which s2 is rss / ((sumw - npr) + nc).
  call check(regfit_acc_totals(acc, totals), "regfit_acc_totals")
  same = same .and. bits_equal([centre, totals(REGFIT_TOTAL_SUMW), totals(REGFIT_TOTAL_WY), &
                                totals(REGFIT_TOTAL_SS), totals(REGFIT_TOTAL_RES_SUMW), &
                                totals(REGFIT_TOTAL_CTSS)], &
                               [4.0_c_double, 4.0_c_double, 16.0_c_double, 90.0_c_double, &
                                4.0_c_double, 26.0_c_double]) .and. &
         bits_equal([totals(REGFIT_TOTAL_RSS) / ((totals(REGFIT_TOTAL_RES_SUMW) - npr) + nc)], &
                    [os2])
  call regfit_acc_free(acc)

  ! Exact sums, one accumulator with every row in one chunk, both passes.
  call check(regfit_acc_new(REGFIT_SUMS_EXACT, npr, acc), "regfit_acc_new (exact)")
  call check(regfit_acc_add(acc, 0_c_int64_t, REGFIT_COL_MAJOR, npt, xv, npt, y), &
             "regfit_acc_add (exact)")
  call check(regfit_acc_solve(acc, REGFIT_COL_MAJOR, nc, c, nc, d, epar, ea, n), &
             "regfit_acc_solve (exact)")
  call check(regfit_acc_add_residuals(acc, 0_c_int64_t, REGFIT_COL_MAJOR, npt, xv, npt, y, &
                                      par=epar, centre=centre, resid=eresid), &
             "regfit_acc_add_residuals (exact)")
  call check(regfit_acc_finish(acc, nc, es2, esumw, estats), "regfit_acc_finish (exact)")
  call regfit_acc_free(acc)
  same = same .and. bits_equal(epar, par) .and. bits_equal(reshape(ea, [n * n]), &
                                                           reshape(a, [n * n])) .and. &
         bits_equal(eresid, resid)
  ! The same rows the other way round: rows 3 and 4 in acc2, rows 1 and 2 in
  ! acc3, which goes through its bytes before acc2 takes it in; the
  ! residual pass over acc2, rows 3 and 4 first.
  call check(regfit_acc_new(REGFIT_SUMS_EXACT, npr, acc2), "regfit_acc_new (exact, 2)")
  call check(regfit_acc_add(acc2, 2_c_int64_t, REGFIT_ROW_MAJOR, 2, xt(1, 3), npr, y(3:4)), &
             "regfit_acc_add (exact, rows 3 and 4)")
  call check(regfit_acc_new(REGFIT_SUMS_EXACT, npr, acc3), "regfit_acc_new (exact, 3)")
  call check(regfit_acc_add(acc3, 0_c_int64_t, REGFIT_COL_MAJOR, 2, xv(1, 1), npt, y(1:2)), &
             "regfit_acc_add (exact, rows 1 and 2)")
  call check(regfit_acc_save(acc3, size=queried_size), "regfit_acc_save (query)")
  allocate(saved(queried_size))
  saved_size = queried_size
  call check(regfit_acc_save(acc3, saved, saved_size), "regfit_acc_save")
  same = same .and. saved_size == queried_size .and. saved_size <= REGFIT_ACC_MAX_BYTES
  call regfit_acc_free(acc3)
  call check(regfit_acc_load(saved, saved_size, acc3), "regfit_acc_load")
  call check(regfit_acc_merge(acc2, acc3), "regfit_acc_merge")
  call regfit_acc_free(acc3)
  call check(regfit_acc_solve(acc2, REGFIT_COL_MAJOR, nc, c, nc, d, gpar, ga, n), &
             "regfit_acc_solve (merged)")
  call check(regfit_acc_add_residuals(acc2, 2_c_int64_t, REGFIT_ROW_MAJOR, 2, xt(1, 3), npr, &
                                      y(3:4), par=gpar, centre=centre, resid=gresid(3:4)), &
             "regfit_acc_add_residuals (merged, rows 3 and 4)")
  call check(regfit_acc_add_residuals(acc2, 0_c_int64_t, REGFIT_COL_MAJOR, 2, xv(1, 1), npt, &
                                      y(1:2), par=gpar, centre=centre, resid=gresid(1:2)), &
             "regfit_acc_add_residuals (merged, rows 1 and 2)")
  call check(regfit_acc_finish(acc2, nc, gs2, gsumw, gstats), "regfit_acc_finish (merged)")
  call check(regfit_acc_info(acc2, sums, width, added, residual_added), "regfit_acc_info")
  call regfit_acc_free(acc2)
  same = same .and. sums == REGFIT_SUMS_EXACT .and. width == npr .and. added == npt .and. &
         residual_added == npt .and. bits_equal(gpar, epar) .and. &
         bits_equal(reshape(ga, [n * n]), reshape(ea, [n * n])) .and. &
         bits_equal(gresid, eresid) .and. bits_equal([gs2, gsumw], [es2, esumw]) .and. &
         bits_equal(gstats, estats)
  ! Bytes with their mark changed are refused, and leave no accumulator.
  saved(1) = saved(1) + 1_c_signed_char
  code = regfit_acc_load(saved, saved_size, acc3)
  if (code /= REGFIT_BAD_BYTES .or. c_associated(acc3)) same = .false.
  deallocate(saved)
  ! An observation that is not a number, the second of a chunk whose first
  ! row is far: the diagnosis names row far + 1, in its 64 bits.
  yv = y
  yv(2) = ieee_value(yv(2), ieee_quiet_nan)
  call check(regfit_acc_new(REGFIT_SUMS_EXACT, npr, acc), "regfit_acc_new (not finite)")
  call check(regfit_acc_add(acc, far, REGFIT_COL_MAJOR, npt, xv, npt, yv), &
             "regfit_acc_add (not finite)")
  code = regfit_acc_solve(acc, REGFIT_COL_MAJOR, nc, c, nc, d, epar, ea, n, diagnosis)
  call regfit_acc_free(acc)
  same = same .and. code == REGFIT_NOT_FINITE .and. diagnosis%code == REGFIT_NOT_FINITE .and. &
         diagnosis%argument == REGFIT_ARG_Y .and. diagnosis%row == far + 1 .and. &
         diagnosis%column == -1

  ! A sum of two columns, which rounding leaves a pivot of about 2.2e-16.
  if (regfit_fit(REGFIT_COL_MAJOR, npt, 3, 0, xs, npt, y, ldc=1, par=spar, a=sa, lda=3, &
                 resid=sresid, s2=ss2, sumw=ssumw) /= REGFIT_DEPENDENT_COLUMN) same = .false.
  if (regfit_diagnose(REGFIT_COL_MAJOR, npt, 3, 0, xs, npt, y, ldc=1, par=spar, a=sa, lda=3, &
                      s2=ss2, sumw=ssumw, diagnosis=diagnosis) /= REGFIT_DEPENDENT_COLUMN) &
    same = .false.
  same = same .and. diagnosis%code == REGFIT_DEPENDENT_COLUMN .and. diagnosis%factored == 1 &
         .and. diagnosis%column == 2 .and. diagnosis%row == -1 .and. diagnosis%value > 0 &
         .and. diagnosis%value <= diagnosis%bound

  write (version, '(i0, ".", i0, ".", i0)') REGFIT_C_VERSION_MAJOR, REGFIT_C_VERSION_MINOR, &
                                            REGFIT_C_VERSION_PATCH
  if (regfit_string(regfit_version()) /= version) same = .false.
  if (regfit_string(regfit_strerror(-1)) /= "unknown result code") same = .false.
  if (len(regfit_string(c_null_ptr)) /= 0) same = .false.

  if (.not. same) then
    print '(a)', "FAIL: the Fortran interface gives other figures or strings than the C library"
    stop 1
  end if
  print '(a)', "the Fortran interface gives the C and C++ libraries' bits"

contains

  ! NAME[j - 1]: the golden file's name, indexed from 0.
  function indexed(name, j) result(s)
    character(len=*), intent(in) :: name
    integer, intent(in) :: j
    character(len=:), allocatable :: s
    character(len=12) :: digits
    write (digits, '(i0)') j - 1
    s = name // '[' // trim(digits) // ']'
  end function indexed

  ! The golden file holds the line "NAME BITS", BITS the 64 bits of v in
  ! lower-case hex; else a line saying so, and same is false.
  subroutine expect(name, v)
    character(len=*), intent(in) :: name
    real(c_double), intent(in) :: v
    character(len=*), parameter :: golden = "tests/bindings/golden/example-line-constrained.hex"
    character(len=80) :: want, line
    integer :: unit, status, i
    logical :: found
    write (want, '(a, 1x, z16.16)') name, transfer(v, 0_c_int64_t)
    do i = 1, len_trim(want)
      if (want(i:i) >= 'A' .and. want(i:i) <= 'F') want(i:i) = achar(iachar(want(i:i)) + 32)
    end do
    found = .false.
    open (newunit=unit, file=golden, status='old', action='read')
    do
      read (unit, '(a)', iostat=status) line
      if (status /= 0) exit
      found = found .or. line == want
    end do
    close (unit)
    if (.not. found) then
      print '(4a)', 'FAIL: ', trim(want), ' is not a line of ', golden
      same = .false.
    end if
  end subroutine expect

  logical function bits_equal(u, v)
    real(c_double), intent(in) :: u(:), v(:)
    bits_equal = all(transfer(u, 0_c_int64_t, size(u)) == transfer(v, 0_c_int64_t, size(v)))
  end function bits_equal

  subroutine check(code, what)
    integer(c_int), intent(in) :: code
    character(len=*), intent(in) :: what
    if (code /= REGFIT_OK) then
      print '(a, ": ", a)', what, regfit_string(regfit_strerror(code))
      stop 1
    end if
  end subroutine check

end program check_f90

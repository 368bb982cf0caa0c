# Fits y = b0 + b1*t through four points under b0 + b1 = 3, as fit_line.cpp
# does, and predicts at t = 4 under the constraint.
import numpy as np
import regfit

X = np.array([[1, 0], [1, 1], [1, 2], [1, 3]])  # a column of ones, then t
y = np.array([1, 3, 4, 8])
result = regfit.fit(X, y, C=[[1, 1]], d=[3])
for j in range(2):
    print(f"b{j} = {result.params[j]:.6f}  se = {result.bse_unconstrained[j]:.6f}"
          f"  se under the constraint = {result.bse_constrained[j]:.6f}")
at_4 = result.predict([[1, 4]], kind="constrained")
print(f"at t = 4: {at_4.values[0]:.6f}  se under the constraint = {at_4.se[0]:.6f}")
print(f"s2 = {result.s2:.6f} from a weight total of {result.sumw:.1f}")
